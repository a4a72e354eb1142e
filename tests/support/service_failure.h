#pragma once

#include "service_error.h"

#include <gtest/gtest.h>
#include <string>

namespace tarnwick::test {

// The message of the ServiceError that `action` throws, or a test failure when it throws none.
template <typename Action>
std::string failureOf(Action action)
{
    try {
        action();
    } catch (const ServiceError& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "expected a ServiceError";
    return {};
}

} // namespace tarnwick::test
