#include "env/database_server.h"

#include <cctype>
#include <string>
#include <string_view>

#include "env/ini.h"
#include "platform/process/environment.h"
#include "util/cp850.h"

namespace env {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// "key = value" pairs: a value is bare up to the next blank, or in single
// quotes with "\" escaping the next character.
std::string KeywordsWithoutPassword(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t key_at = i;
    while (i < text.size() && text[i] != '=' && !IsSpace(text[i])) ++i;
    const std::string_view key = text.substr(key_at, i - key_at);
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '=') ++i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const size_t value_at = i;
    if (i < text.size() && text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i < text.size()) ++i;
    } else {
      while (i < text.size() && !IsSpace(text[i])) ++i;
    }
    if (key == "password") continue;
    if (!out.empty()) out += ' ';
    out += std::string(key) + "=" + std::string(text.substr(value_at, std::min(i, text.size()) - value_at));
  }
  return out;
}

// "postgresql://user:secret@host/db?password=x": the secret after the
// user's colon goes, and so does a password parameter.
std::string UriWithoutPassword(std::string_view uri) {
  std::string out(uri);
  const size_t scheme_end = out.find("://");
  const size_t authority_at = scheme_end + 3;
  const size_t authority_end = out.find_first_of("/?", authority_at);
  const size_t at = out.rfind('@', authority_end == std::string::npos ? out.size() : authority_end);
  if (at != std::string::npos && at > authority_at) {
    const size_t colon = out.find(':', authority_at);
    if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
  }
  const size_t query = out.find('?');
  if (query == std::string::npos) return out;
  std::string kept = out.substr(0, query);
  char joint = '?';
  size_t from = query + 1;
  while (from <= out.size()) {
    size_t end = out.find('&', from);
    if (end == std::string::npos) end = out.size();
    const std::string parameter = out.substr(from, end - from);
    if (!parameter.empty() && parameter.rfind("password=", 0) != 0) {
      kept += joint + parameter;
      joint = '&';
    }
    from = end + 1;
  }
  return kept;
}

}  // namespace

std::string WithoutPassword(std::string_view conninfo) {
  if (conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0) {
    return UriWithoutPassword(conninfo);
  }
  return KeywordsWithoutPassword(conninfo);
}

std::string DatabaseServerSetting(const std::string& root_dir) {
  const std::string variable = platform::GetEnvironment("KITDB");
  if (!variable.empty()) return variable;
  return WithoutPassword(util::Cp850ToUtf8(ReadIniValue(root_dir + "Vela.ini", "BaseDades", "Servidor")));
}

}  // namespace env
