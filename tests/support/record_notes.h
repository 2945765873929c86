// StatusNotes for tests: every message told, in order, and the link note as it stands.
#pragma once

#include <QString>
#include <QStringList>

#include "model/status_notes.h"

namespace krv::test {

class RecordNotes : public StatusNotes {
public:
    void Tell(const QString& text) override { told << text; }
    void SetLinkNote(const QString& text) override { linkNote = text; }

    QString Last() const { return told.isEmpty() ? QString() : told.back(); }

    QStringList told;
    QString linkNote;
};

}  // namespace krv::test
