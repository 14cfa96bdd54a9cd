#pragma once

#include <QString>
#include <optional>
#include <string_view>

// What the course file's text must be before the TOML library reads it, and the library's
// errors retold in Russian.
namespace course {

struct TextPlace
{
    int line = 1;
    int column = 1;
    QString message;
};

// The first place where the text goes deeper than the library may safely follow: a key of
// too many dotted parts, or arrays and inline tables nested too deep. A cheap scan that
// skips strings and comments.
std::optional<TextPlace> tomlShapeProblem(std::string_view text);

// The library's description of a syntax error as a teacher should read it; the text and the
// error's place tell an unclosed string from a stray control character.
QString russianTomlError(std::string_view description, std::string_view text, int line, int column);

} // namespace course
