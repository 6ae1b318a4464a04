#pragma once
// Fails a test that ends leaving state behind that the next test in the same process would inherit:
// a keyboard modifier still held, an override cursor, an open pop-up or a modal dialog. Each is then
// cleared, so that only the test that left it fails. Installed by the tests' shared main.
#include <gtest/gtest.h>

class TLeftoverCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &test) override;
};
