#pragma once

// The translation calls of platform/i18n.h with QString results, for the widgets.

#include "platform/i18n.h"
#include "shell/qt/qtext.h"

#include <QString>
#include <string>

namespace tolvane {

// A format argument as platform/i18n.h takes it: a QString as UTF-8, anything else as it is.
inline std::string uiArgument(const QString& text) {
    return text.toStdString();
}
template <typename Argument> const Argument& uiArgument(const Argument& argument) {
    return argument;
}

// Qt's own texts (the standard buttons of message boxes) in the language in use, from Qt's
// translations, and its forms of numbers and dates (QLocale's default) in that language's;
// replaces those of an earlier call. False when Qt has no translations for the language: its
// texts are then English.
bool useQtTranslations();

// translate(french) as a QString.
inline QString uiText(const char* french) {
    return fromUtf8(translate(french));
}

// translateInContext(context, french) as a QString.
inline QString uiTextInContext(const char* context, const char* french) {
    return fromUtf8(translateInContext(context, french));
}

// translateFormat(french, arguments...) as a QString; a QString argument is passed as its
// UTF-8 form.
template <typename... Arguments>
QString uiFormat(const char* french, const Arguments&... arguments) {
    return fromUtf8(formatText(translate(french), {TextArgument(uiArgument(arguments))...}));
}

// translatePluralFormat(frenchOne, frenchMany, count, arguments...) as a QString.
template <typename... Arguments>
QString uiPluralFormat(const char* frenchOne, const char* frenchMany, uint64_t count,
                       const Arguments&... arguments) {
    return fromUtf8(formatText(translatePlural(frenchOne, frenchMany, count),
                               {TextArgument(uiArgument(arguments))...}));
}

} // namespace tolvane
