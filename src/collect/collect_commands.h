// The plant commands of krvset: `collect --config plant.ini` (the headless collector) and
// `scan --port COMn=PATH` (which station addresses answer on a line).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace krv::collect {

// Exit status: 0 after a stop signal, 2 for a wrong command line or plant file, 1 when it cannot run.
int RunCollect(const QStringList& arguments);

// ports: the COM numbers of --port options given before the command.
// Exit status: 0 when some station answers, 1 when none does or the port cannot be opened, 2 for a
// wrong command line.
int RunScan(const QStringList& arguments, const QMap<int, QString>& ports);

QString CollectHelp();
QString ScanHelp();

}  // namespace krv::collect
