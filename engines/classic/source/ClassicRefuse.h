#pragma once
// Classic_Refuse: the one way engine code hands back a refused input. A
// function that can refuse takes `std::string* why` (null when the caller has
// no use for the reason), sets it to a one-line reason and answers false:
//
//     if (size < HeaderBytes)
//         return Classic_Refuse(why, "truncated header");
//
// A report of several lines goes to the log instead.

#include <string>
#include <string_view>

inline bool Classic_Refuse(std::string* why, std::string_view text)
{
    if (why)
        why->assign(text);
    return false;
}
