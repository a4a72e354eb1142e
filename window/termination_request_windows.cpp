/*
 * An inert Windows counterpart: nothing here emits requested().
 */
#include "termination_request.h"

namespace tarnwick::window {

struct TerminationRequest::Platform
{};

TerminationRequest::TerminationRequest(QObject* parent) : QObject(parent)
{}

// Defaulted here because unique_ptr's deleter needs Platform complete.
TerminationRequest::~TerminationRequest() = default;

} // namespace tarnwick::window
