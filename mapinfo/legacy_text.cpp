#include "mapinfo/legacy_text.h"

#include "platform/utf8.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <uchardet.h>

namespace tolvane {
namespace {

struct DetectorDeleter {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter>;

// The name of text's likeliest encoding, as iconv knows it; empty when none is found.
std::string likeliestEncoding(std::string_view text) {
    const Detector detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), text.data(), text.size()) != 0) {
        return {};
    }
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name != nullptr ? std::string(name) : std::string();
}

// text converted from encoding to UTF-8; nothing when iconv does not know the encoding or the
// bytes are not of it.
std::optional<std::string> convertToUtf8(std::string_view text, const std::string& encoding) {
    const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // A byte of a legacy encoding gives at most four bytes of UTF-8.
    std::string result(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = result.data();
    size_t outLeft = result.size();
    const bool converted =
        iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0) {
        return std::nullopt;
    }
    result.resize(result.size() - outLeft);
    return result;
}

} // namespace

bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string decodeLegacyText(std::string_view text) {
    if (isUtf8(text)) {
        return std::string(text);
    }
    const std::string encoding = likeliestEncoding(text);
    if (encoding.empty() || encoding == "ASCII" || encoding == "UTF-8") {
        return std::string(text);
    }
    return convertToUtf8(text, encoding).value_or(std::string(text));
}

} // namespace tolvane
