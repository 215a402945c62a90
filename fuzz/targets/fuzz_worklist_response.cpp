// A worklist provider's answer on arbitrary bytes: entriesFromBytes reads
// them with DCMTK as a DICOM file or a bare dataset and turns the
// identifier into an entry. Besides not crashing: an answer is either one
// entry and no message, or a one-line message and no entry; an entry's
// texts hold no control characters and its scheduled time is valid. The
// same bytes also go through the string decoder in the character sets it
// handles with state (ISO 2022) or with multi-byte sequences.
#include "fuzz_support.h"

#include "dicom/dicom_text.h"
#include "dicom/worklist.h"

namespace {

bool hasControl(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const wolan::dicom::WorklistResult result = wolan::dicom::entriesFromBytes(bytes);
    if (result.ok) {
        fuzz::check(result.entries.size() == 1, "an answer read gives one entry");
        fuzz::check(result.error.isEmpty(), "an answer read has no message", result.error);
        const wolan::dicom::WorklistEntry& entry = result.entries.front();
        fuzz::check(entry.scheduledStart.isValid(), "an entry has a scheduled time");
        fuzz::check(entry.sex >= 0 && entry.sex <= 2, "sex is 0, 1 or 2");
        for (const QString* text : {&entry.name, &entry.personName, &entry.patientId, &entry.accessionNumber,
                                    &entry.studyInstanceUid, &entry.requestedProcedure, &entry.referringPhysician,
                                    &entry.department})
            fuzz::check(!hasControl(*text), "an entry's text holds a control character", *text);
    } else {
        fuzz::check(result.entries.isEmpty(), "a refused answer gives no entry");
        fuzz::check(!result.error.isEmpty(), "a refused answer says why");
        fuzz::check(!result.error.contains(QLatin1Char('\n')), "the message is one line", result.error);
    }

    for (const char* charset : {"ISO 2022 IR 6\\ISO 2022 IR 58", "\\ISO 2022 IR 100", "GB18030", "ISO_IR 192"}) {
        QString error;
        const auto text = wolan::dicom::decodeText(bytes, charset, wolan::dicom::TextKind::PersonName, &error);
        fuzz::check(text.has_value() || !error.isEmpty(), "a refusal says why");
        if (text)
            wolan::dicom::shownPersonName(*text);
    }
    return 0;
}
