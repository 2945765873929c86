// Stale values look stale: fields whose block the controller has not answered for a few requests, and
// every value after a disconnect, are greyed; live values look exactly as designed. The status line
// says since when the controller has not answered.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "model/app_state.h"
#include "model/status_notes.h"
#include "model/window_fields.h"

namespace krv {

class FreshnessPresenter : public ModelListener {
public:
    FreshnessPresenter(AppState& state, WindowFields& mainWindow, StatusNotes* notes);
    ~FreshnessPresenter() override;
    FreshnessPresenter(const FreshnessPresenter&) = delete;
    FreshnessPresenter& operator=(const FreshnessPresenter&) = delete;

    void OnFreshnessChanged(const ControllerModel& model) override;
    void OnConnectionChanged(const ControllerModel& model) override;
    // What is known to keep the controller's replies from us on the connection now open (another
    // program reading the device), said with the silence so that it is not hidden by it; empty: none.
    void SetSilenceCause(const QString& cause) { silenceCause_ = cause; }

    // The fields greyed with a block's values (composed names, every channel the window has).
    static std::vector<QString> FieldsOf(BlockId block);

private:
    void Apply(const ControllerModel& model);
    void TellSilence(const ControllerModel& model);

    AppState& state_;
    WindowFields& fields_;
    StatusNotes* notes_;
    std::vector<int> shown_;  // per block: -1 not yet applied, 0 live, 1 stale
    bool silenceTold_ = false;
    bool toldThisConnection_ = false;  // the silence was told on the connection now open
    QDateTime connectedAt_;
    int64_t connectedMonoMs_ = 0;  // the model's steady clock at the connect
    QString silenceCause_;
};

}  // namespace krv
