#pragma once
// The DICOM settings in set.dll, section "DICOM": this workstation's AE
// title, the worklist provider and the archive (AE title, host, port), the
// character set names are written in, and the root of the UIDs this
// workstation makes. Nothing set means no DICOM at all: the worklist button
// says so and nothing is queued for an archive.
#include "dicom/dicom_peer.h"
#include "dicom/study_files.h"
#include "platform/ini_file.h"

#include <QString>

namespace wolan {

namespace dicomsettings {
inline const QString kSection = QStringLiteral("DICOM");
inline const QString kOwnAeTitle = QStringLiteral("AE");
inline const QString kWorklistAeTitle = QStringLiteral("WorklistAE");
inline const QString kWorklistHost = QStringLiteral("WorklistHost");
inline const QString kWorklistPort = QStringLiteral("WorklistPort");
inline const QString kArchiveAeTitle = QStringLiteral("ArchiveAE");
inline const QString kArchiveHost = QStringLiteral("ArchiveHost");
inline const QString kArchivePort = QStringLiteral("ArchivePort");
inline const QString kCharset = QStringLiteral("Charset");
inline const QString kUidRoot = QStringLiteral("UidRoot");
inline const QString kPatientIdPrefix = QStringLiteral("PatientIdPrefix");
inline const QString kUtf8ForSplitNames = QStringLiteral("Utf8ForSplitNames");
inline const QString kStorageCommitment = QStringLiteral("StorageCommitment");
inline const QString kCommitmentPort = QStringLiteral("CommitmentPort");

inline const QString kUtf8 = QStringLiteral("ISO_IR 192");
inline const QString kGb18030 = QStringLiteral("GB18030");
} // namespace dicomsettings

struct DicomSettings {
    QString ownAeTitle;
    QString worklistAeTitle;
    QString worklistHost;
    int worklistPort = 0;
    QString archiveAeTitle;
    QString archiveHost;
    int archivePort = 0;
    QString charset = dicomsettings::kUtf8; // "ISO_IR 192" or "GB18030"
    QString uidRoot;                        // empty: UIDs of the 2.25 form
    // What the Patient IDs this workstation makes begin with (for an
    // examination with no number of the hospital's); empty: the AE title.
    QString patientIdPrefix;
    // With GB18030: a study with a name that GB18030 would write with the
    // byte 0x5C goes in UTF-8 ("1" in the file; else in GB18030 whole, one
    // value, for archives that decode before they split).
    bool utf8ForSplitNames = false;
    // The archive offers storage commitment ("1"): each study stored is
    // asked to be committed, and the archive's report comes to this
    // workstation's port `commitmentPort`. Off by default.
    bool storageCommitment = false;
    int commitmentPort = 0;
    dicom::StudyOptions studyOptions() const { return {nameCharset(), uidRoot, utf8ForSplitNames}; }

    QString effectivePatientIdPrefix() const { return patientIdPrefix.isEmpty() ? ownAeTitle : patientIdPrefix; }

    bool worklistSet() const { return !ownAeTitle.isEmpty() && !worklistAeTitle.isEmpty() && !worklistHost.isEmpty() && worklistPort > 0; }
    bool archiveSet() const { return !ownAeTitle.isEmpty() && !archiveAeTitle.isEmpty() && !archiveHost.isEmpty() && archivePort > 0; }
    bool gb18030() const { return charset == dicomsettings::kGb18030; }
    dicom::NameCharset nameCharset() const { return gb18030() ? dicom::NameCharset::Gb18030 : dicom::NameCharset::Utf8; }
    dicom::Peer worklist() const { return {worklistAeTitle, worklistHost, worklistPort}; }
    dicom::Peer archive() const { return {archiveAeTitle, archiveHost, archivePort}; }

    // What makes these settings unusable, for the doctor ("" when none): an
    // AE title DICOM does not allow, a peer given in part, a port out of
    // range, a UID root that is not digits and dots, a Patient ID prefix
    // that is not 1 to 16 letters, digits, "-", "_" or ".", storage
    // commitment without a port.
    QString problem() const;

    // A missing or damaged entry reads as unset; a port outside 1..65535
    // as 0, an unknown character set as UTF-8.
    static DicomSettings read(const IniFile& file);
    // Writes every key; false when the file did not take them.
    bool write(IniFile& file) const;

    bool operator==(const DicomSettings&) const = default;
};

} // namespace wolan
