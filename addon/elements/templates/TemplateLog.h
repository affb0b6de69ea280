#pragma once
// What the template readers report, and the text conversions of the stored forms. Defined
// beside the store (ElemTemplates.cpp), which writes to the log window.

#include <exception>
#include <string>

#include "shell/XmlAccess.h"

// "Element template tag %.*s: %s": a tag (with its brackets) the scan could not read whole.
void LogTemplateTagError(const std::string& tag, const std::string& error);
// "NOTE: Replaced element template \"%s\" with newer one".
void LogTemplateReplaced(const std::string& id);
// The exception with "Skipped element template instance:\n%s" and the instance's XML.
void LogTemplateSkipped(const std::exception& e, const std::string& xml);

// Stored texts are UTF-8, texts in memory are in the host code page.
std::string TemplateTextFromUtf8(const std::string& utf8);
std::string TemplateTextToUtf8(const std::string& text);
// The instance list text parsed: its top element, or empty when it does not parse.
XmlNode ParseInstanceList(const std::string& utf8);
