#pragma once
// Include once per test program: any prompt that a test does not answer itself fails that
// test and is answered Cancel (or No), instead of a modal box blocking the run.

#include "QNPrompt.h"

#include <gtest/gtest.h>

namespace QNUnansweredPrompts {

class TEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        SetQNPromptHandler([](TQNPromptKind, const QString& Text, unsigned Buttons) {
            ADD_FAILURE() << "unanswered prompt: " << Text.toStdString();
            if (Buttons & pbCancel)
                return pbCancel;
            if (Buttons & pbNo)
                return pbNo;
            return pbOk;
        });
    }
    void TearDown() override { SetQNPromptHandler(nullptr); }
};

inline ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new TEnvironment);

} // namespace QNUnansweredPrompts
