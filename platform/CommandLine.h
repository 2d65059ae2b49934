// How the Windows build splits its command line into arguments. Portable, so that the rule is
// tested natively as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of a whole Windows command line (UTF-8), without the program's name, by the
// rule deployment tools and batch files expect of an installer:
//
// - Spaces and tabs outside quotes separate arguments.
// - A quote (") opens or closes a quoted part and is never part of an argument; inside a quoted
//   part, spaces and tabs belong to the argument. `"a b"c` is one argument, `a bc`, and `""`
//   alone is an empty argument. A quote left open runs to the end of the line.
// - A backslash is always a backslash, before a quote too: /DIR="D:\Sistemas Varnel\vexon7\"
//   is /DIR=D:\Sistemas Varnel\vexon7\ and the quote closes there. (The rule of the C runtime
//   and CommandLineToArgvW, where \" is a quote inside the argument, would make that argument
//   run on over the following switches.)
// - An argument beginning with /D= (any letter case, not quoted) takes the rest of the line as
//   it stands, spaces included and trailing spaces left out: /D=C:\Sistemas Varnel\vexon7 as
//   the last argument needs no quotes. One pair of quotes around the whole folder is taken off
//   (/D="C:\Sistemas Varnel\vexon7" is the same folder), since no Windows name holds a quote;
//   any other quote stays where it is.
//
// The program's name is taken off by the same rule.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

}  // namespace platform
