#pragma once
// Small helpers the phrase routines share: testing a code and joining
// phrases. A joined list writes its first phrase bare and every later one
// after the separator ("伴" or "，"), or in the phrase's own later form.
#include <QString>

namespace wolan::compose {

inline bool ticked(const QString& codes, char code)
{
    return codes.contains(QLatin1Char(code));
}

class PhraseJoin {
public:
    explicit PhraseJoin(QString separator) : m_separator(std::move(separator)) { }

    void add(const QString& phrase)
    {
        if (m_count > 0)
            m_text += m_separator;
        m_text += phrase;
        ++m_count;
    }
    // A phrase whose later form is worded differently from separator + first.
    void add(const QString& first, const QString& later)
    {
        m_text += m_count > 0 ? later : first;
        ++m_count;
    }
    // Adds `phrase` when `code` is ticked.
    void addIf(const QString& codes, char code, const QString& phrase)
    {
        if (ticked(codes, code))
            add(phrase);
    }
    // Drops everything joined so far and starts again with `phrase`.
    void replaceAll(const QString& phrase)
    {
        m_text = phrase;
        m_count = 1;
    }

    bool isEmpty() const { return m_count == 0; }
    const QString& text() const { return m_text; }

private:
    QString m_separator;
    QString m_text;
    int m_count = 0;
};

inline PhraseJoin joinWithBan()
{
    return PhraseJoin(QStringLiteral("伴"));
}

inline PhraseJoin joinWithComma()
{
    return PhraseJoin(QStringLiteral("，"));
}

} // namespace wolan::compose
