// The facade's digests; see SecurityTools.h.
#include "sdk/ZUGAMESDK/Src/Tools/SecurityTools.h"

#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Gives the facade one place for its text encodings by handing the text on unchanged to the SDK's
// own base64 and MD5 helpers.
std::string SecurityTools::encodeBase64(const std::string& text) { return CharacterTools::encodeBase64(text); }

std::string SecurityTools::encodeMD5(const std::string& text) { return URLEncode::md5String(text); }
