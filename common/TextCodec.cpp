/*
 * Converts text between GBK (code page 936) and UTF-8 through iconv, with one converter per
 * direction in each thread. Each conversion resets the descriptor's state, writes into a buffer
 * that grows on demand, and puts '?' in place of any byte iconv rejects, so bad input does not
 * stop the conversion.
 */
#include "common/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace common {
namespace {

// One converter per direction and thread: iconv descriptors carry state and are not thread-safe.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string convert(std::string_view in) {
        std::string out;
        // Starting room is twice the input plus 8 bytes; on E2BIG the buffer doubles and the loop
        // resumes where iconv stopped.
        out.resize(in.size() * 2 + 8);
        // Null arguments return the descriptor to its initial state, so nothing left over from an
        // earlier call carries into this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (srcLeft > 0) {
            // dst is rebuilt from the offset on every pass because a resize may move the buffer.
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            // Any return other than -1 means all remaining input was converted.
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else {  // EILSEQ or EINVAL (truncated sequence): replace one byte and go on
                if (out.size() - used < 1) out.resize(out.size() * 2);
                out[used++] = '?';
                // The rejected input byte is skipped, so "ab" followed by one bad byte and "c"
                // comes out as "ab?c".
                ++src;
                --srcLeft;
            }
        }
        out.resize(used);
        return out;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    // Constructed on a thread's first call and closed when that thread ends; a code set iconv does
    // not know throws from here.
    thread_local Converter converter("UTF-8", "CP936");
    return converter.convert(gbk);
}

std::string utf8ToGbk(std::string_view utf8) {
    thread_local Converter converter("CP936", "UTF-8");
    return converter.convert(utf8);
}

}  // namespace common
