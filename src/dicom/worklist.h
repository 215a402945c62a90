#pragma once
// The Modality Worklist query: this workstation (the SCU) asks the worklist
// provider for the procedure steps scheduled on one day, for one modality,
// at its own station AE title (C-FIND on the Modality Worklist Information
// Model, "1.2.840.10008.5.1.4.31"), and turns each answer into an entry the
// window can show and copy into an examination.
//
// Blocking: the window calls queryWorklist() on a worker thread. Every wait
// is bounded (connect, association answer and each response by the timeout;
// the whole query by six times the timeout, at least 60 s), and a provider
// that sends more than 5000 answers is cut off.
//
// The answers are read strictly: an unknown character set, text that is not
// valid in its character set, a date or time that is no date or time, a
// study UID that is no UID make that answer unreadable with a message; they
// never crash, and never show garbage. An answer for another day or
// modality than asked for (a provider that ignores a key) is left out.
//
// Messages are one line, in Chinese, for the doctor.
#include "dicom/dicom_peer.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DcmItem;

namespace wolan::dicom {

struct WorklistQuery {
    QString ownAeTitle;
    Peer provider;
    QDate date;
    QString modality = QStringLiteral("US");
    NameCharset charset = NameCharset::Utf8; // the Specific Character Set the query declares
    int timeoutSeconds = 10;
};

struct WorklistEntry {
    QString name;       // shown name: "张三" from "Zhang^San=张^三", "Zhang San" from "Zhang^San"
    QString personName; // the whole decoded (0010,0010) value, padding trimmed
    int sex = 0;        // 1 男 (M), 2 女 (F), 0 other or none
    QDate birthDate;    // invalid when not given
    QString patientId, accessionNumber, studyInstanceUid;
    QDateTime scheduledStart;   // (0040,0002) and (0040,0003), local time; 00:00 when no time is given
    QString requestedProcedure; // (0032,1060) Requested Procedure Description, else the step's (0040,0007)
    QString referringPhysician; // (0008,0090), shown as a name
    QString department;         // (0032,1033) Requesting Service, where given
};

struct WorklistResult {
    // false: the query failed; `error` says why ("工作列表查询失败：…") and
    // `entries` is empty.
    // true: `entries` holds every scheduled step read, sorted by scheduled
    // time; `error` is empty, or says how many answers could not be read
    // and why (a warning for the doctor: the others are shown).
    bool ok = false;
    QString error;
    QList<WorklistEntry> entries;
};

WorklistResult queryWorklist(const WorklistQuery& query);

// One C-FIND answer (its identifier) as an entry. nullopt with a one-line
// reason in `error` when it cannot be read. Entries for another date or
// modality are not rejected here: queryWorklist() leaves those out.
std::optional<WorklistEntry> entryFromDataset(DcmItem& identifier, QString* error);

// The same from bytes, for fuzzing and tests: `datasetBytes` is read by
// DcmFileFormat::loadFile (from an in-memory file), so it may be a DICOM
// file (128-byte preamble, "DICM", meta header) or a bare dataset whose
// transfer syntax DCMTK detects (little or big endian, explicit or
// implicit VR). At most 4 MB. ok with one entry, or not ok with `error`.
WorklistResult entriesFromBytes(const QByteArray& datasetBytes);

// Writes the identifier queryWorklist() sends (keys to match and keys to
// return) as a DICOM file, so that DCMTK's findscu can send the same query
// (the benchmark's baseline). False with `error` when it cannot.
bool saveWorklistQuery(const WorklistQuery& query, const QString& path, QString* error);

} // namespace wolan::dicom
