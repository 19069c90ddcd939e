#include "platform/jpeg/JpegDecoder.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

using Error = JpegDecoder::Error;

// Qt's RGB32 pixel is the word 0xffRRGGBB, so its bytes lie in memory in the machine's order.
constexpr J_COLOR_SPACE kRgb32Space =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager
{
    jpeg_error_mgr base; // first: libjpeg hands back its address
    std::jmp_buf jump;
    Error error = Error::None;
    char message[JMSG_LENGTH_MAX] = {};
};

Error errorOf(int code)
{
    switch (code) {
    case JERR_INPUT_EMPTY:
    case JERR_EMPTY_IMAGE:
        return Error::Empty;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_TFILE_CREATE:
        return Error::CannotAllocate;
    default:
        return Error::CannotDecode;
    }
}

[[noreturn]] void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    manager->error = errorOf(manager->base.msg_code);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    // libjpeg would pad a picture that is cut short, or whose scan ends before its last
    // blocks, with grey and call it a warning; such a file is refused instead.
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        errorExit(info);
    info->err->num_warnings++;
}

void outputMessage(j_common_ptr) {}

struct Decoding
{
    jpeg_decompress_struct info{};
    ErrorManager errors;
    QImage image;
    bool created = false;
};

void fail(Decoding &d, Error error, const char *message)
{
    d.errors.error = error;
    std::snprintf(d.errors.message, sizeof d.errors.message, "%s", message);
}

// libjpeg leaves this function by longjmp on any error, so nothing here may own a resource
// between its calls into the library: all state lives in d.
bool run(Decoding &d, const unsigned char *data, unsigned long size)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = errorExit;
    d.errors.base.emit_message = emitMessage;
    d.errors.base.output_message = outputMessage;
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = JpegDecoder::kMaxWorkingMemory;
    jpeg_mem_src(&d.info, data, size);
    jpeg_read_header(&d.info, TRUE);
    if (d.info.image_width > JDIMENSION(JpegDecoder::kMaxSide) ||
        d.info.image_height > JDIMENSION(JpegDecoder::kMaxSide)) {
        char text[JMSG_LENGTH_MAX];
        std::snprintf(text, sizeof text, "picture of %u x %u pixels is too large",
                      unsigned(d.info.image_width), unsigned(d.info.image_height));
        fail(d, Error::CannotAllocate, text);
        return false;
    }
    // A Huffman-coded scan takes at least a bit for every block of the component it codes: a
    // frame larger than the file can hold is refused before its pixels are allocated.
    if (!d.info.arith_code) {
        unsigned long long blocks = ~0ull;
        for (int c = 0; c < d.info.num_components; ++c) {
            const jpeg_component_info &component = d.info.comp_info[c];
            blocks = std::min(blocks, static_cast<unsigned long long>(component.width_in_blocks) *
                                          component.height_in_blocks);
        }
        if (blocks / 8 > size) {
            char text[JMSG_LENGTH_MAX];
            std::snprintf(text, sizeof text, "picture of %u x %u pixels in a file of %lu bytes",
                          unsigned(d.info.image_width), unsigned(d.info.image_height), size);
            fail(d, Error::CannotDecode, text);
            return false;
        }
    }
    d.info.scale_num = 1;
    d.info.scale_denom = 1;
    d.info.dct_method = JDCT_ISLOW;
    d.info.quantize_colors = FALSE;
    d.info.buffered_image = FALSE;
    d.info.out_color_space = kRgb32Space;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4) {
        fail(d, Error::CannotDecode, "unexpected output colour format");
        return false;
    }
    d.image = QImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (d.image.isNull()) {
        fail(d, Error::CannotAllocate, "no memory for the picture");
        return false;
    }
    JSAMPROW rows[16];
    const JDIMENSION batch = std::clamp(JDIMENSION(d.info.rec_outbuf_height), 1u, 16u);
    while (d.info.output_scanline < d.info.output_height) {
        const JDIMENSION first = d.info.output_scanline;
        const JDIMENSION count = std::min(batch, d.info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = d.image.scanLine(int(first + i));
        if (jpeg_read_scanlines(&d.info, rows, count) == 0) {
            fail(d, Error::CannotDecode, "decoding stopped");
            return false;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

JpegDecoder::Result JpegDecoder::Decode(QByteArrayView bytes)
{
    Result result;
    if (bytes.isEmpty()) {
        result.error = Error::Empty;
        result.message = QStringLiteral("empty file");
        return result;
    }
    Decoding d;
    const bool decoded = run(d, reinterpret_cast<const unsigned char *>(bytes.data()),
                             static_cast<unsigned long>(bytes.size()));
    if (d.created)
        jpeg_destroy_decompress(&d.info);
    if (decoded) {
        result.image = std::move(d.image);
    } else {
        result.error = d.errors.error == Error::None ? Error::CannotDecode : d.errors.error;
        result.message = QString::fromLocal8Bit(d.errors.message);
    }
    return result;
}

JpegDecoder::Result JpegDecoder::DecodeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result result;
        result.error = Error::CannotRead;
        result.message = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Result result;
        result.error = Error::CannotRead;
        result.message = file.errorString();
        return result;
    }
    return Decode(bytes);
}
