// OperatorPrompts for tests: records every message and answers questions and file choices from
// queues the test fills (a question with no answer queued is answered Cancel, a file choice with none
// queued is cancelled).
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "model/operator_prompts.h"

namespace krv::test {

struct PromptRecord {
    QString kind;  // "message", "confirm", "open", "save"
    QString text;
    QString caption;
};

class RecordPrompts : public OperatorPrompts {
public:
    void Message(const QString& text, const QString& caption) override {
        log.push_back({"message", text, caption});
    }
    bool Confirm(const QString& text, const QString& caption) override {
        log.push_back({"confirm", text, caption});
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    QString OpenFileName(const QString& filter, const QString&) override { return Next("open", filter); }
    QString SaveFileName(const QString& filter, const QString&) override { return Next("save", filter); }

    // Texts of the messages shown, in order.
    QStringList Messages() const {
        QStringList out;
        for (const auto& r : log)
            if (r.kind == "message") out << r.text;
        return out;
    }

    std::vector<PromptRecord> log;
    std::deque<bool> confirmAnswers;
    std::deque<QString> fileAnswers;

private:
    QString Next(const char* kind, const QString& filter) {
        log.push_back({kind, QString(), filter});
        if (fileAnswers.empty()) return {};
        QString f = fileAnswers.front();
        fileAnswers.pop_front();
        return f;
    }
};

}  // namespace krv::test
