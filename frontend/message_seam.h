#pragma once

#include "conversion/window_services.h"

#include <functional>

namespace tarnwick::frontend {

// Every modal message of either window passes here exactly once, so that a test can answer it
// without a person (the way KeePassXC's MessageBox::setNextAnswer works). The windows' box classes
// only draw: they never ask the seam themselves.
class MessageSeam
{
public:
    using Answerer = std::function<MessageAnswer(const Message&)>;

    // The answerer's answer while one is set (no box appears), otherwise the answer that `showBox`
    // got from the user. After OK the answer is Ok; after Yes and No anything but Yes is No.
    static MessageAnswer ask(const Message& message, const Answerer& showBox);

    // Installs (or, with an empty function, removes) the answerer.
    static void setAnswerer(Answerer answerer);
};

} // namespace tarnwick::frontend
