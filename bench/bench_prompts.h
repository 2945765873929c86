// Operator prompts in a benchmark: nobody is there to answer, so a message is printed and remembered
// (the only one the poll cycle can raise is the port that cannot be opened or failed).
#pragma once

#include <QString>
#include <cstdio>

#include "model/operator_prompts.h"

namespace krv::bench {

class BenchPrompts : public OperatorPrompts {
public:
    void Message(const QString& text, const QString& caption) override {
        std::fprintf(stderr, "message: %s (%s)\n", qPrintable(text), qPrintable(caption));
        ++messages;
    }
    bool Confirm(const QString&, const QString&) override { return false; }
    QString OpenFileName(const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&) override { return {}; }

    int messages = 0;
};

}  // namespace krv::bench
