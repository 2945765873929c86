#include "ui/forms/form_access.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "ui/forms/click_panel.h"
#include "ui/forms/form_host.h"

namespace krv {

namespace {

QRect OnForm(const FormHost& host, const QWidget* w) {
    return QRect(w->mapTo(host.Root(), QPoint(0, 0)), w->size());
}

struct Caption {
    QRect place;
    QString text;
};

// The texts that caption other controls: labels and flat panels with a caption and no click.
std::vector<Caption> Captions(const FormHost& host) {
    std::vector<Caption> out;
    for (const QString& name : host.Names()) {
        const FormControl* c = host.Control(name);
        if (!c) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c->widget.data())) text = label->text();
        if (auto* panel = qobject_cast<ClickPanel*>(c->widget.data());
            panel && panel->focusPolicy() == Qt::NoFocus)
            text = panel->Caption();
        if (!text.trimmed().isEmpty()) out.push_back({OnForm(host, c->widget), text.trimmed()});
    }
    return out;
}

// The row label left of the control on its row, else the caption right above it.
QString RowLabel(const std::vector<Caption>& captions, const QRect& r) {
    const Caption* best = nullptr;
    for (const Caption& c : captions) {
        const bool sameRow = c.place.top() <= r.center().y() && r.center().y() <= c.place.bottom();
        if (sameRow && c.place.right() <= r.left() + 2 && (!best || c.place.right() > best->place.right()))
            best = &c;
    }
    if (best) return best->text;
    for (const Caption& c : captions) {
        const bool sameColumn = c.place.left() <= r.center().x() && r.center().x() <= c.place.right();
        const bool above = c.place.bottom() <= r.top() + 2 && r.top() - c.place.bottom() < 30;
        if (sameColumn && above && (!best || c.place.bottom() > best->place.bottom())) best = &c;
    }
    return best ? best->text : QString();
}

}  // namespace

void OrderTabsByRows(FormHost& host) {
    struct Item {
        QWidget* widget;
        QRect place;
    };
    std::vector<Item> items;
    for (const QString& name : host.Names()) {
        const FormControl* c = host.Control(name);
        if (!c || c->kind == ControlKind::Form || !(c->widget->focusPolicy() & Qt::TabFocus)) continue;
        items.push_back({c->widget, OnForm(host, c->widget)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.place.top() < b.place.top(); });
    // A row: the controls that start within half the height of the row's first control.
    std::vector<std::vector<Item>> rows;
    for (const Item& item : items) {
        if (rows.empty() || item.place.top() >= rows.back().front().place.top() +
                                                    std::max(1, rows.back().front().place.height() / 2))
            rows.emplace_back();
        rows.back().push_back(item);
    }
    QWidget* previous = nullptr;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Item& a, const Item& b) { return a.place.left() < b.place.left(); });
        for (const Item& item : row) {
            if (previous) QWidget::setTabOrder(previous, item.widget);
            previous = item.widget;
        }
    }
}

void NameControls(FormHost& host, const std::function<QString(int channel)>& channelName) {
    static const QRegularExpression channelDigit(QStringLiteral("[A-Za-z]([1-8])$"));
    const std::vector<Caption> captions = Captions(host);
    for (const QString& name : host.Names()) {
        const FormControl* c = host.Control(name);
        if (!c) continue;
        QWidget* w = c->widget;
        // Labels, group boxes, buttons and check boxes are named by their own text.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            c->kind == ControlKind::Form)
            continue;
        auto* panel = qobject_cast<ClickPanel*>(w);
        if (panel && panel->focusPolicy() == Qt::NoFocus) {
            panel->SetAccessibleContext(QString());  // a caption, or a container
            continue;
        }
        // A list on a captioned panel (the link bar) is named by the panel, else by its row.
        auto* holder = qobject_cast<ClickPanel*>(w->parentWidget());
        QString context = holder && holder->focusPolicy() == Qt::NoFocus && !holder->Caption().isEmpty()
                              ? holder->Caption()
                              : RowLabel(captions, OnForm(host, w));
        if (channelName) {
            if (const auto m = channelDigit.match(name); m.hasMatch()) {
                const QString channel = channelName(m.captured(1).toInt());
                context = context.isEmpty() ? channel : context + QLatin1Char(' ') + channel;
            }
        }
        if (panel)
            panel->SetAccessibleContext(context);
        else if (!context.isEmpty())
            w->setAccessibleName(context);
    }
}

}  // namespace krv
