/*
 * Turns requests and answers into byte strings and back, and moves those strings over a descriptor
 * as length-prefixed frames. Fields carry no names, so each decoder must read them in the order
 * and widths its encoder wrote, and the two have to change together. Decoding does not stop at a
 * bad field: a failed read yields zero or an empty text, and Complete gives the verdict at the
 * end. The decoded struct therefore counts only when the function returned true.
 */
#include "EngineProtocol.h"

#include "RetryIo.h"

namespace {

class Writer {
public:
    void Byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void Integer(std::uint32_t value)
    {
        // Lowest byte first: 300, or 0x12C, is written as 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            Byte(static_cast<std::uint8_t>(value >> shift));
    }
    void Text(const std::string& text)
    {
        Integer(static_cast<std::uint32_t>(text.size()));
        m_bytes += text;
    }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Every read checks the bounds; one that fails leaves ok false for good.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    std::uint8_t Byte()
    {
        if (m_at + 1 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    std::uint32_t Integer()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<std::uint32_t>(Byte()) << shift;
        return value;
    }
    std::string Text()
    {
        const std::uint32_t size = Integer();
        // m_at never passes the end, so the subtraction cannot wrap. In a 10-byte payload with the
        // length read from the first 4 bytes, 6 remain, and a stated size of 7 fails.
        if (!m_ok || size > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        std::string text = m_bytes.substr(m_at, size);
        m_at += size;
        return text;
    }
    // Everything read, and nothing left over.
    bool Complete() const { return m_ok && m_at == m_bytes.size(); }

private:
    // Only a reference, so the payload must outlive the reader.
    const std::string& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

std::string EncodeRequest(const EngineRequest& request)
{
    Writer writer;
    writer.Byte(static_cast<std::uint8_t>(request.kind));
    writer.Text(request.input);
    writer.Text(request.output);
    writer.Integer(static_cast<std::uint32_t>(request.format));
    writer.Text(request.scratchTag);
    // Signed numbers travel as their 32-bit pattern: -1 goes out as FF FF FF FF, and the cast in
    // DecodeRequest makes it -1 again.
    writer.Integer(static_cast<std::uint32_t>(request.resizePercent));
    writer.Integer(static_cast<std::uint32_t>(request.quality));
    return writer.Take();
}

bool DecodeRequest(const std::string& payload, EngineRequest& request)
{
    Reader reader(payload);
    // The number is not checked against the known kinds here; RunEngineRequest answers a strange
    // one through its default branch.
    request.kind = static_cast<EngineRequestKind>(reader.Byte());
    request.input = reader.Text();
    request.output = reader.Text();
    request.format = static_cast<OutputFormat>(reader.Integer());
    request.scratchTag = reader.Text();
    request.resizePercent = static_cast<std::int32_t>(reader.Integer());
    request.quality = static_cast<std::int32_t>(reader.Integer());
    return reader.Complete();
}

std::string EncodeAnswer(const EngineAnswer& answer)
{
    Writer writer;
    writer.Byte(answer.succeeded ? 1 : 0);
    writer.Integer(static_cast<std::uint32_t>(answer.failure));
    writer.Text(answer.errorText);
    writer.Text(answer.outputPath);
    writer.Integer(static_cast<std::uint32_t>(answer.width));
    writer.Integer(static_cast<std::uint32_t>(answer.height));
    return writer.Take();
}

bool DecodeAnswer(const std::string& payload, EngineAnswer& answer)
{
    Reader reader(payload);
    answer.succeeded = reader.Byte() != 0;
    answer.failure = static_cast<std::int32_t>(reader.Integer());
    answer.errorText = reader.Text();
    answer.outputPath = reader.Text();
    answer.width = static_cast<std::int32_t>(reader.Integer());
    answer.height = static_cast<std::int32_t>(reader.Integer());
    return reader.Complete();
}

bool WriteFrame(int file, const std::string& payload)
{
    // Refused before a byte is written, because ReadFrame on the other side applies the same limit
    // and would give up on the stream.
    if (payload.size() > kMostFrameBytes)
        return false;
    Writer header;
    header.Integer(static_cast<std::uint32_t>(payload.size()));
    const std::string frame = header.Take() + payload;
    return platform::WriteAll(file, frame);
}

bool ReadFrame(int file, std::string& payload)
{
    char header[4];
    if (!platform::ReadFully(file, header, sizeof header))
        return false;
    std::uint32_t size = 0;
    // The step through unsigned char matters where char is signed: 0x80 would otherwise widen to
    // 0xFFFFFF80 and set all the higher bytes of the size.
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
    // Checked before the buffer is sized, so a garbled length cannot ask for up to 4 GiB.
    if (size > kMostFrameBytes)
        return false;
    payload.assign(size, '\0');
    return platform::ReadFully(file, payload.data(), size);
}
