/*
 * Loads a style sheet from zlib-compressed data and makes such data from a sheet. LoadFromFile
 * reads the file and passes it to LoadFromCompressed, which inflates it under a size limit and
 * decodes it as UTF-8. Both loaders clear the old sheet first, so a failed load leaves none.
 */
#include "platform/SkinData.h"

#include <QFile>
#include <zlib.h>

namespace {

// Inflates a zlib stream, giving up as soon as the output would pass the limit.
bool Inflate(const QByteArray &in, QByteArray &out) {
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // zlib takes a pointer to non-const input but only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = static_cast<uInt>(in.size());
    char chunk[16384];
    int result = Z_OK;
    // A stream cut short ends with Z_BUF_ERROR once no input is left.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - stream.avail_out);
        // Checked before the append, so the output never grows past the limit, however far the
        // input would expand.
        if (out.size() + produced > TSkinData::MaxStyleSheetSize) {
            result = Z_DATA_ERROR;
            break;
        }
        out.append(chunk, produced);
    }
    // Anything behind the end of the stream means the data is not what it claims to be.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    // What was inflated before an error is dropped rather than handed on in part.
    if (!whole)
        out.clear();
    return whole;
}

} // namespace

bool TSkinData::LoadFromCompressed(const QByteArray &compressed) {
    Clear();
    QByteArray sheet;
    if (compressed.isEmpty() || compressed.size() > MaxCompressedSize || !Inflate(compressed, sheet))
        return false;
    m_StyleSheet = QString::fromUtf8(sheet);
    return !m_StyleSheet.isEmpty();
}

bool TSkinData::LoadFromFile(const QString &fileName) {
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCompressedSize)
        return false;
    // One byte more than allowed is asked for: a file that grew after the size check then exceeds
    // the limit and is refused.
    const QByteArray data = file.read(MaxCompressedSize + 1);
    if (!LoadFromCompressed(data))
        return false;
    // Set last, because LoadFromCompressed clears the name; data loaded without a file has none.
    m_FileName = fileName;
    return true;
}

void TSkinData::Clear() {
    m_StyleSheet.clear();
    m_FileName.clear();
}

QByteArray TSkinData::Compress(const QString &styleSheet) {
    const QByteArray in = styleSheet.toUtf8();
    // The bound covers the worst case, so one call is enough; compress2 then puts the real length
    // into size, and the array is cut to it.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(in.constData()), static_cast<uLong>(in.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return QByteArray();
    out.resize(static_cast<qsizetype>(size));
    return out;
}
