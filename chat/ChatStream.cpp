// The chat stream format
// ======================
//
// One TCP connection carries plain text both ways, UTF-8 on the wire, with no
// header, no message types and no framing.
//
//   chat line  = "<" name ">" body CR LF
//   name       = the sender's screen name, 0 or more characters
//   body       = the typed entry line, or an emoticon code, 0 or more characters
//   greeting   = "USER"            (no marks, no line end)
//
// From client to server the stream begins with the greeting, sent once when
// the connection completes; after that, each side sends chat lines whenever
// its user sends one. The server sends no greeting.
//
// Name and body go verbatim: nothing is escaped, quoted, trimmed or limited,
// so a "<", ">" or line break inside them goes onto the stream as it is, and
// the reader cannot tell it from the marks. No reader needs to: the receiver
// does not parse the stream at all. It appends whatever arrives to its chat
// log, piece by piece as TCP hands it over, so a line may show in parts and
// the greeting runs into the text that follows it ("USER<Guest>hello").
//
// An emoticon is an ordinary chat line whose body is its code:
//
//   Smile ":)"   Frown ":("   Laughing ":D"   Yelling ">:o"
//   Confused ":\" (one backslash)   Cool "8)"
//
// Because nothing else travels on the stream, a plain line-based terminal
// tool at the other end can take part: it sees "<Guest>hello" lines, and what
// it sends shows in the log as typed.

#include "chat/ChatStream.h"

namespace ChatStream {

QString chatLine(const QString &name, const QString &body)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + body + QLatin1String("\r\n");
}

} // namespace ChatStream
