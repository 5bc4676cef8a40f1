#pragma once

#include <QLocale>
#include <QTranslator>

// The user's language, from the environment as every Qt program takes it
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the program's own texts from its
// resources, and Qt's (the buttons of a box, a line edit's menu, the command
// line's words) from Qt's translations, in the same language. English is
// the program's own language, and the C locale shows it too.
//
// The translators outlive the application objects they are installed in:
// install() puts them into the one that exists now, and they leave it when
// they go.
class Translations
{
public:
    // The first of the user's languages that the program speaks.
    Translations();
    // Another language, as a test asks for it; English for none.
    explicit Translations(const QLocale &language);

    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    void install();

private:
    bool load(const QLocale &language);

    QTranslator m_program;
    QTranslator m_qt;
};
