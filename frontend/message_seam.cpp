/*
 * Sends each message either to one process-wide replacement function or to the caller's box, then
 * narrows the answer to one that the message's buttons allow.
 */
#include "frontend/message_seam.h"

namespace tarnwick::frontend {

namespace {

MessageSeam::Answerer& answerer()
{
    // Built on first use, so it is ready even when called during another file's static
    // initialisation.
    static MessageSeam::Answerer instance;
    return instance;
}

} // namespace

MessageAnswer MessageSeam::ask(const Message& message, const Answerer& showBox)
{
    const auto answer = answerer() ? answerer()(message) : showBox(message);
    if (message.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return answer == MessageAnswer::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageSeam::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

} // namespace tarnwick::frontend
