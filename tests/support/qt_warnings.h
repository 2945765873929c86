// Every test fails on a Qt warning or critical message (a misspelt control name, a signal connected to
// nothing, a port error nobody expected). A test that provokes one on purpose says so with an
// ExpectQtWarnings scope: messages that contain its text are taken, and the scope fails the test if
// none came.
#pragma once

#include <QString>
#include <QStringList>

namespace krv::test {

// Installed by the test main before anything else.
void InstallFailingMessageHandler();

class ExpectQtWarnings {
public:
    explicit ExpectQtWarnings(const QString& containing, bool required = true);
    ~ExpectQtWarnings();
    ExpectQtWarnings(const ExpectQtWarnings&) = delete;
    ExpectQtWarnings& operator=(const ExpectQtWarnings&) = delete;

    int Seen() const { return seen_; }
    // Called by the handler: true when the message is taken by a scope.
    static bool Take(const QString& message);

private:
    QString containing_;
    bool required_;
    int seen_ = 0;
    ExpectQtWarnings* outer_;
};

}  // namespace krv::test
