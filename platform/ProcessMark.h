#pragma once
// Which process made something, and whether it still runs: the one answer
// for every reader of such a mark (a claim on a queued order, the names of
// the program's temporaries).
//
// A mark names the maker's host (its name and machine id), the boot it ran
// in, its process id and the time it started (clock ticks after the boot,
// as /proc gives it). A reader may know only part of it: the names of an
// earlier release carry the host's name and the process id alone, a folder
// only this host uses carries no host. StateOf decides on what is there:
// - another host: Unknown, as its processes cannot be seen from here. A host
//   is this one when its name is this host's and, where the mark has one,
//   its machine id is this host's too. A machine id alone never makes
//   another host this one: hosts cloned from one disk image share it. Two
//   hosts that share both name and machine id cannot be told apart.
// - this host, another boot: Ended.
// - this host, this boot: Ended when the process id runs no more, runs a
//   zombie, or runs a process started at another time than the mark says
//   (the id was used again); Runs when it runs and started then, or, for a
//   mark without a start time, when the id runs at all.
// - anything the reader cannot read (no /proc, no machine or boot id here
//   where the mark has one, an id not of its form): Unknown.
// An Unknown is never taken for an ended process.
#include <QByteArray>
#include <QString>

#include <optional>

namespace processes {

struct ProcessMark {
    QString host;       // null: this host (what only this host uses)
    QByteArray machine; // the machine id or its first 8 or more characters; empty when not recorded
    QByteArray boot;    // the boot id or its first 8 or more characters; empty when not recorded
    qint64 pid = 0;
    QByteArray start; // decimal clock ticks after the boot; empty when not recorded
};

enum class ProcessState { Runs, Ended, Unknown };

// This host's name as marks carry it: letters, digits, '.', '-' and '_'
// only ("localhost" when the system names none).
const QString& ThisHostName();

// This process's mark, made once (and again in a child forked without a new
// program, which is a process of its own); its machine, boot or start are
// empty where the system does not give them.
const ProcessMark& ThisProcess();

// A whole mark as one text for a record that keeps it (a claim on a queued
// order, a print file's record): "<host>/<machine>/<boot>/<pid>/<start>".
// Empty when the mark lacks a part: a mark that cannot tell a process
// again is not recorded, and a record without one is never taken for ended.
QString MarkText(const ProcessMark& mark);

// The mark a MarkText names, each part there; nothing for any other text.
std::optional<ProcessMark> MarkOfText(const QString& text);

// Whether the mark's host is this one (see above).
bool IsThisHost(const ProcessMark& mark);

// Whether the process the mark names still runs (see above).
ProcessState StateOf(const ProcessMark& mark);

} // namespace processes
