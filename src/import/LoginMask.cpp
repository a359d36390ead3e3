#include "import/LoginMask.h"

#include "import/FieldName.h"

#include <vector>

namespace veltrane::import {

namespace {

constexpr std::string_view Mask = "***";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsWordChar(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
// Where a login or a value ends in the common shapes.
bool Ends(char c)
{
    return IsBlank(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '(' || c == ')' || c == '[' ||
           c == ']' || c == ',' || c == ';' || c == '{' || c == '}' || c == '|' || c == '&' || c == '\r' ||
           c == '\n';
}

class Masker
{
public:
    explicit Masker(std::string_view text) : m_text(text), m_hidden(text.size(), false) {}

    void hide(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to && i < m_hidden.size(); ++i)
            m_hidden[i] = true;
    }

    std::string result() const
    {
        std::string out;
        out.reserve(m_text.size());
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            if (!m_hidden[i]) {
                out += m_text[i];
            } else if (i == 0 || !m_hidden[i - 1]) {
                out += Mask;
            }
        }
        return out;
    }

    std::string_view m_text;

private:
    std::vector<bool> m_hidden;
};

// "a.b.c.d:port" ending at the token's end, the token being [from, to).
bool IsAddressAndPort(std::string_view token)
{
    const std::size_t colon = token.rfind(':');
    if (colon == std::string_view::npos || colon + 1 >= token.size())
        return false;
    int dots = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (token[i] == '.')
            ++dots;
        else if (!IsDigit(token[i]))
            return false;
    }
    for (std::size_t i = colon + 1; i < token.size(); ++i) {
        if (!IsDigit(token[i]))
            return false;
    }
    return dots == 3;
}

std::size_t TokenEnd(std::string_view text, std::size_t at, char alsoEnds = 0)
{
    while (at < text.size() && !Ends(text[at]) && text[at] != alsoEnds)
        ++at;
    return at;
}

// "user:pass@" before a host, or the login after "address:port@".
void HideUserInfo(Masker& m)
{
    const std::string_view t = m.m_text;
    for (std::size_t at = t.find('@'); at != std::string_view::npos; at = t.find('@', at + 1)) {
        std::size_t begin = at;
        while (begin > 0 && !Ends(t[begin - 1]) && t[begin - 1] != '/' && t[begin - 1] != '=')
            --begin;
        const std::string_view token = t.substr(begin, at - begin);
        if (IsAddressAndPort(token)) {
            m.hide(at + 1, TokenEnd(t, at + 1));
        } else if (token.find(':') != std::string_view::npos ||
                   (begin >= 3 && t.substr(begin - 3, 3) == "://")) {
            m.hide(begin, at);
        }
    }
}

// What follows "a.b.c.d:port": ":user:pass", or two tab-separated fields to the end.
void HideAfterPort(Masker& m)
{
    const std::string_view t = m.m_text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!IsDigit(t[i]) || (i > 0 && (IsDigit(t[i - 1]) || t[i - 1] == '.')))
            continue;
        std::size_t j = i;
        while (j < t.size() && (IsDigit(t[j]) || t[j] == '.'))
            ++j;
        const std::size_t k = j;
        if (k < t.size() && t[k] == ':') {
            std::size_t p = k + 1;
            while (p < t.size() && IsDigit(t[p]))
                ++p;
            if (p > k + 1 && IsAddressAndPort(t.substr(i, p - i))) {
                if (p < t.size() && t[p] == ':')
                    m.hide(p + 1, TokenEnd(t, p + 1));
                else if (p < t.size() && t[p] == '\t')
                    m.hide(p + 1, t.size());
            }
            i = p;
        } else {
            i = j;
        }
    }
}

// The value of a field named like a login or a secret: "password": "...", user=..., <pass>...</pass>.
bool NamesSecret(std::string_view word)
{
    if (KindOfField(word) == FieldKind::Login)
        return true;
    const std::string name = NormalizedName(word);
    for (const std::string_view part :
         {"pass", "pwd", "secret", "token", "auth", "apikey", "user", "login"}) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void HideSecretFields(Masker& m)
{
    const std::string_view t = m.m_text;
    std::size_t i = 0;
    while (i < t.size()) {
        if (!IsWordChar(t[i]) || (i > 0 && IsWordChar(t[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.size() && IsWordChar(t[end]) && end - i < 40)
            ++end;
        const bool element = i > 0 && t[i - 1] == '<';
        if (!NamesSecret(t.substr(i, end - i))) {
            i = end;
            continue;
        }
        std::size_t v = end;
        while (v < t.size() && (t[v] == '"' || t[v] == '\''))
            ++v;
        while (v < t.size() && IsBlank(t[v]))
            ++v;
        const bool separator = v < t.size() && (t[v] == ':' || t[v] == '=' || (element && t[v] == '>'));
        if (!separator) {
            i = end;
            continue;
        }
        ++v;
        // Blanks and markup around the value: "login: <b>grace</b>".
        for (;;) {
            while (v < t.size() && IsBlank(t[v]))
                ++v;
            if (v >= t.size() || t[v] != '<' || element)
                break;
            const std::size_t close = t.find('>', v);
            if (close == std::string_view::npos)
                break;
            v = close + 1;
        }
        std::size_t valueEnd;
        if (v < t.size() && (t[v] == '"' || t[v] == '\'')) {
            const std::size_t close = t.find(t[v], v + 1);
            ++v;
            valueEnd = close == std::string_view::npos ? t.size() : close;
        } else if (element) {
            valueEnd = t.find('<', v);
            if (valueEnd == std::string_view::npos)
                valueEnd = t.size();
        } else {
            valueEnd = TokenEnd(t, v);
        }
        m.hide(v, valueEnd);
        i = valueEnd > end ? valueEnd : end;
    }
}

// A proxychains line, "type address port user pass": the last two words.
void HideProxychainsLogin(Masker& m)
{
    const std::string_view t = m.m_text;
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t i = 0; i < t.size() && words.size() <= 5;) {
        while (i < t.size() && IsBlank(t[i]))
            ++i;
        const std::size_t begin = i;
        while (i < t.size() && !IsBlank(t[i]))
            ++i;
        if (i > begin)
            words.emplace_back(begin, i);
    }
    if (words.size() != 5)
        return;
    const auto word = [&](std::size_t n) {
        return t.substr(words[n].first, words[n].second - words[n].first);
    };
    const std::string type = NormalizedName(word(0));
    const bool typed =
        type == "http" || type == "https" || type == "socks4" || type == "socks5" || type == "raw";
    if (typed && IsAddressAndPort(std::string(word(1)) + ":" + std::string(word(2)))) {
        m.hide(words[3].first, words[3].second);
        m.hide(words[4].first, words[4].second);
    }
}

} // namespace

std::string MaskLogins(std::string_view text)
{
    Masker masker(text);
    HideUserInfo(masker);
    HideAfterPort(masker);
    HideSecretFields(masker);
    HideProxychainsLogin(masker);
    return masker.result();
}

} // namespace veltrane::import
