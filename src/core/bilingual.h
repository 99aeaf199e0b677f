// The two interface languages, and a text in both.
#pragma once

#include <QString>
#include <QStringView>

// The numbers are the ones Kestrim.ini keeps and the thermometer's language setting takes.
enum class Language : qint32 { Chinese = 0, English = 1 };

inline constexpr Language kLanguages[] = {Language::Chinese, Language::English};

// Any other value that depends on the interface language (a font, a width, a code). Written
// with one initialiser for each language, so that a language added here leaves every such value
// that does not name its own a warning, which the build treats as an error.
template <typename T> struct PerLanguage {
    T chinese;
    T english;

    const T &in(Language language) const
    {
        return language == Language::Chinese ? chinese : english;
    }
};

struct Bilingual {
    QStringView chinese;
    QStringView english;

    QString in(Language language) const
    {
        return PerLanguage<QStringView>{chinese, english}.in(language).toString();
    }
};

// The colon after a caption: full width in Chinese.
inline QString CaptionColon(Language language)
{
    return Bilingual{u"：", u": "}.in(language);
}
