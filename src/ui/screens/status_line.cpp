#include "ui/screens/status_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>

namespace krv {

StatusLine::StatusLine(QWidget* parent)
    : QFrame(parent), message_(new QLabel(this)), link_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusLine"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    message_->setObjectName(QStringLiteral("StatusMessage"));
    link_->setObjectName(QStringLiteral("StatusLinkNote"));
    message_->setTextFormat(Qt::PlainText);
    link_->setTextFormat(Qt::PlainText);
    // A long message takes the room it needs over the link note (whose statistics the monitor shows
    // whole); one longer than the line is cut off at its end and says the rest on its tooltip.
    message_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    message_->setMinimumWidth(1);
    link_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    link_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(message_, 0);
    layout->addWidget(link_, 1);
}

void StatusLine::Tell(const QString& text) {
    const QString shown = text.isEmpty() ? QString()
                                         : QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                                               QStringLiteral("  ") + text;
    message_->setText(shown);
    message_->setToolTip(shown);
}

void StatusLine::SetLinkNote(const QString& text) {
    note_ = text;
    link_->setToolTip(text);
    FitLinkNote();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == link_ && event->type() == QEvent::Resize) FitLinkNote();
    return QFrame::eventFilter(watched, event);
}

void StatusLine::FitLinkNote() {
    // Where a long message leaves the note too little room, its start (the transaction counts) is
    // shown with an ellipsis rather than a cut-off piece of its end.
    link_->setText(link_->fontMetrics().elidedText(note_, Qt::ElideRight, link_->width()));
}

QString StatusLine::Message() const {
    return message_->text();
}

QString StatusLine::LinkNote() const {
    return note_;
}

}  // namespace krv
