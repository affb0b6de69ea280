#pragma once
// Small look-ups of the add-on's host library shared by many parts.

// '*' and '?' matching after lower-casing both texts (host code page); the pattern is cut
// to 255 characters. A '*' followed later by another '*' never matches an empty rest of the
// text ("a**" does not match "a"); settings files rely on it.
bool MatchWildcardNoCase(const char* pattern, const char* text);
