#pragma once

#include <QString>

// The chat stream: what two linked copies of the program say to each other.
// See ChatStream.cpp for the format.
namespace ChatStream {

// The body of each of the six emoticons.
inline const QString Smile = QStringLiteral(":)");
inline const QString Frown = QStringLiteral(":(");
inline const QString Laughing = QStringLiteral(":D");
inline const QString Yelling = QStringLiteral(">:o");
inline const QString Confused = QStringLiteral(":\\");
inline const QString Cool = QStringLiteral("8)");

// What a client sends first on every connection.
inline const QString Greeting = QStringLiteral("USER");

// "<", name, ">", body, CR LF; nothing escaped, trimmed or checked.
QString chatLine(const QString &name, const QString &body);

} // namespace ChatStream
