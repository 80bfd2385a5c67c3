#pragma once
// What e-mail sending decides and builds without a window: the default mail client as the
// registry names it, the way it leads to, the "mailto:" link and Foxmail's command line, and
// the Simple MAPI send of one message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace merge {

enum class MailWay { Mapi, Foxmail, Link };

// The default mail client: the registry's name upper-cased and trimmed; "" when none.
std::string clienteCorreo();
// The way a client's name leads to: the three Simple MAPI clients (only while Simple MAPI is
// installed), Foxmail, or the link for any other.
MailWay caminoCorreo(std::string_view cCliente);
// The Foxmail program the registry names; "" when none.
std::string programaFoxmail();
// Foxmail's arguments: "/min" and the file as two arguments, so a path with blanks stays one.
std::vector<std::string> argumentosFoxmail(std::string_view cFichero);

// "mailto:" + the recipients joined by "," + "?Subject=" + subject + "&body=" + text, each part
// percent-encoded as UTF-8 (RFC 6068): a "&", "?", "#" or "%" of the text can neither cut the
// message nor add a header, and CR LF becomes "%0D%0A". The recipients are split as the
// composer's are (mapi::recipientAddresses); nothing when one is not a plain address (*refused,
// when given, then names it). Texts are CP1252.
std::optional<std::string> enlaceCorreo(std::string_view cAddress, std::string_view cSubject,
                                        std::string_view cText, std::string* refused = nullptr);
// Opens the "mailto:" link through the desktop's opener. False when a recipient is not an
// address: nothing is opened and the person is told, as on the composer's way.
bool abreEnlaceCorreo(QWidget* oOwner, std::string_view cAddress, std::string_view cSubject,
                      std::string_view cText);

// One Simple MAPI session: log on (the mail system may ask for a profile), send through the
// mail program's window, log off. False when the logon fails; else the send's result.
bool MAPIENVIA(std::string_view cAddress, std::string_view cSubject, std::string_view cFile,
               std::string_view cText);

}  // namespace merge
