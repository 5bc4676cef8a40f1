#include "app/desktop/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Qt mirrors every window when this text of its own reads "RTL": it is
// carried in the program's translations too, so that a right-to-left
// language mirrors the window also where Qt's translations are not installed.
[[maybe_unused]] const struct
{
    const char *source;
    const char *comment;
} LayoutDirection = QT_TRANSLATE_NOOP3(
    "QGuiApplication", "QT_LAYOUT_DIRECTION",
    "Translate this string to the string 'LTR' in left-to-right languages or to 'RTL' in right-to-left "
    "languages (such as Hebrew and Arabic) to get proper widget layout.");

} // namespace

Translations::Translations()
{
    for (const QString &name : QLocale::system().uiLanguages()) {
        const QLocale language(name);
        // English before any other that the user reads: what the program
        // speaks without a translation. The C locale and a name that no
        // locale has are passed over, as they have none.
        if (language.language() == QLocale::English)
            return;
        if (load(language))
            return;
    }
}

Translations::Translations(const QLocale &language) { load(language); }

bool Translations::load(const QLocale &language)
{
    if (!m_program.load(language, QStringLiteral("kelvanto-chat"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        return false;
    // Without them (not installed), Qt's own texts stay in English.
    (void)m_qt.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return true;
}

void Translations::install()
{
    // The last installed is asked first: the program's own texts win.
    if (!m_qt.isEmpty())
        QCoreApplication::installTranslator(&m_qt);
    if (!m_program.isEmpty())
        QCoreApplication::installTranslator(&m_program);
}
