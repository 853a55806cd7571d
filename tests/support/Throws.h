#pragma once

#include "system/Errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The failure of kind `kind` that `statement` throws, for checks beyond its message;
// nothing when it throws none. A failure of another kind goes on to fail the test.
template <class F>
std::optional<sys::ReportError> thrownBy(sys::ReportError::Kind kind, F&& statement) {
    try {
        statement();
    } catch (const sys::ReportError& e) {
        if (e.kind() != kind) {
            throw;
        }
        return e;
    }
    return std::nullopt;
}

// Expects `statement` to fail as `kind` (a sys::ReportError::Kind) says.
#define EXPECT_FAILS(statement, kind)                                                              \
    EXPECT_TRUE(thrownBy(sys::ReportError::Kind::kind, [&] { statement; }))                        \
        << #statement " threw no " #kind " failure"

// Expects `statement` to fail as `kind` says, with exactly `message` for its what().
#define EXPECT_THROW_MSG(statement, kind, message)                                                 \
    do {                                                                                           \
        const auto thrown_ = thrownBy(sys::ReportError::Kind::kind, [&] { statement; });           \
        if (thrown_) {                                                                             \
            EXPECT_EQ(std::string(thrown_->what()), message);                                      \
        } else {                                                                                   \
            ADD_FAILURE() << #statement " threw no " #kind " failure";                             \
        }                                                                                          \
    } while (false)
