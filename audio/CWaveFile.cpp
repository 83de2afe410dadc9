#include "audio/CWaveFile.h"

#include "platform/FileError.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using SeekFrom = CPlatformFile::SeekFrom;

// Sub-format of a WAVE_FORMAT_EXTENSIBLE chunk holding PCM:
// 00000001-0000-0010-8000-00AA00389B71 as stored in the file.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kExtensibleBytes = 40;

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void PutU32(uint8_t* p, uint32_t v)
{
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, v >> 16);
}

bool HasTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

bool IsAcceptedRate(uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

} // namespace

CWaveFile::~CWaveFile()
{
    Close();
}

int CWaveFile::OpenRead(const std::string& path, int targetRate)
{
    Close();
    m_strRefusal.clear();
    m_nError = 0;
    if (m_file.OpenRead(path) != 0)
        return 1;
    m_nTargetRate = targetRate;
    if (ReadHeader() != 0) {
        Close();
        return 1;
    }
    ResetReading();
    return 0;
}

// Walks the chunks after "RIFF" and "WAVE" up to the data chunk. Unknown chunks are
// skipped (with the pad byte after an odd size); the format chunk comes first of the
// program's own, then at most one "fact" chunk of 4 bytes, then "data". The format
// chunk's size decides where the next chunk starts, without a pad byte.
int CWaveFile::ReadHeader()
{
    uint8_t riff[12];
    if (m_file.Read(riff, sizeof riff) != sizeof riff || !HasTag(riff, "RIFF") ||
        !HasTag(riff + 8, "WAVE"))
        return 1;
    bool haveFormat = false;
    bool haveFact = false;
    int64_t chunk = sizeof riff;
    for (;;) {
        uint8_t head[8];
        if (m_file.Seek(chunk, SeekFrom::Begin) != chunk ||
            m_file.Read(head, sizeof head) != sizeof head)
            return 1;
        const uint32_t size = GetU32(head + 4);
        const int64_t contents = chunk + 8;
        if (HasTag(head, "fmt ")) {
            if (haveFormat || ReadFormat(size) != 0)
                return 1;
            haveFormat = true;
            chunk = contents + size;
        } else if (HasTag(head, "fact")) {
            if (!haveFormat || haveFact || size != 4)
                return 1;
            haveFact = true;
            chunk = contents + size;
        } else if (HasTag(head, "data")) {
            if (!haveFormat)
                return 1;
            // Only the bytes the file really holds: a header that claims more (a file cut
            // short) must not turn into minutes of silence.
            const int64_t held = std::max<int64_t>(0, m_file.GetSize() - contents);
            const int64_t bytes = std::min<int64_t>(size, held);
            m_nFrames = static_cast<uint32_t>(bytes / m_nBlockAlign);
            m_nDataStart = contents;
            m_nDataEnd = m_nDataStart + static_cast<int64_t>(m_nFrames) * m_nBlockAlign;
            return 0;
        } else {
            chunk = contents + size + (size & 1);
        }
    }
}

// Reads and checks the format fields at the current position: PCM (or EXTENSIBLE with
// the PCM sub-format), 1 or 2 channels, 11025/22050/44100 Hz, 8 or 16 bits.
int CWaveFile::ReadFormat(uint32_t size)
{
    uint8_t fields[kExtensibleBytes];
    if (m_file.Read(fields, 16) != 16)
        return 1;
    const uint16_t tag = GetU16(fields);
    const uint16_t channels = GetU16(fields + 2);
    const uint32_t rate = GetU32(fields + 4);
    const uint16_t bits = GetU16(fields + 14);
    if (tag == kFormatExtensible) {
        if (size < kExtensibleBytes || m_file.Read(fields + 16, kExtensibleBytes - 16) !=
                                           static_cast<int64_t>(kExtensibleBytes - 16))
            return 1;
        if (std::memcmp(fields + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
            return Refuse("a compressed format");
    } else if (tag != kFormatPcm) {
        char text[32];
        std::snprintf(text, sizeof text, "format tag 0x%04X", static_cast<unsigned>(tag));
        return Refuse(text);
    }
    if (channels != 1 && channels != 2)
        return Refuse(std::to_string(channels) + " channels");
    if (bits != 8 && bits != 16)
        return Refuse(std::to_string(bits) + " bits");
    if (!IsAcceptedRate(rate) || m_nTargetRate < static_cast<int32_t>(rate) ||
        m_nTargetRate % static_cast<int32_t>(rate))
        return Refuse(std::to_string(rate) + " Hz");
    m_nChannels = channels;
    m_nSampleRate = static_cast<int32_t>(rate);
    m_nBytesPerSample = bits / 8;
    m_nBlockAlign = m_nBytesPerSample * m_nChannels;
    m_nStep = m_nTargetRate / m_nSampleRate;
    return 0;
}

int CWaveFile::Refuse(const std::string& detail)
{
    m_strRefusal = detail;
    return 1;
}

void CWaveFile::ResetReading()
{
    m_nReadPos = m_nDataStart;
    m_nBufferBlock = -1;
    m_nBufferValid = 0;
    m_nRepeat = 0;
    m_cur = Frame{};
}

void CWaveFile::SetReadPos(int64_t pos)
{
    // Kept inside the data so that a stray value can never address outside the cache.
    m_nReadPos = std::clamp(pos, m_nDataStart, m_nDataEnd);
    m_nRepeat = 0;
    m_cur = Frame{};
}

inline void CWaveFile::DecodeFrame(const uint8_t* bytes, Frame& dst) const
{
    if (m_nBytesPerSample == 2) {
        dst.left = static_cast<int16_t>(GetU16(bytes));
        dst.right = m_nChannels == 2 ? static_cast<int16_t>(GetU16(bytes + 2)) : dst.left;
    } else {
        dst.left = Convert8(bytes[0]);
        dst.right = m_nChannels == 2 ? Convert8(bytes[1]) : dst.left;
    }
}

// Decodes the input frame at m_nReadPos from the cached block; frames that straddle two
// blocks, or that need a block load, take the slower byte-by-byte path.
inline int CWaveFile::ReadInputFrame(Frame& dst)
{
    const int64_t offset = m_nReadPos - m_nBufferBlock * kBlockBytes;
    if (m_nBufferBlock >= 0 && offset >= 0 && offset + m_nBlockAlign <= m_nBufferValid) {
        DecodeFrame(m_buffer + offset, dst);
        return 0;
    }
    return ReadInputFrameAcrossBlocks(dst);
}

int CWaveFile::ReadFrame(Frame& out)
{
    if (m_nReadPos >= m_nDataEnd) {
        out = Frame{};
        return 0;
    }
    if (m_nStep == 1) {
        if (ReadInputFrame(out) != 0) {
            out = Frame{};
            return 1;
        }
        m_nReadPos += m_nBlockAlign;
        return 0;
    }
    if (m_nRepeat == 0) {
        m_prev = m_cur;
        if (ReadInputFrame(m_cur) != 0) {
            out = Frame{};
            return 1;
        }
        m_nRepeat = m_nStep;
        m_nReadPos += m_nBlockAlign;
    }
    const double x = static_cast<double>(m_nStep - m_nRepeat) / m_nStep;
    out.left = static_cast<int16_t>(m_prev.left + x * (m_cur.left - m_prev.left));
    out.right = static_cast<int16_t>(m_prev.right + x * (m_cur.right - m_prev.right));
    m_nRepeat -= 1;
    return 0;
}

size_t CWaveFile::ReadFrames(Frame* out, size_t n)
{
    const bool plain = m_nStep == 1 && m_nBytesPerSample == 2 && m_nChannels == 2;
    size_t done = 0;
    while (done < n) {
        // 16-bit stereo at the target rate: the whole frames the cached block holds are
        // decoded in one run; the rest (a frame across two blocks, a block to load, the end
        // of the data, other formats) frame by frame.
        if (plain && m_nBufferBlock >= 0 && m_nReadPos < m_nDataEnd) {
            const int64_t blockStart = m_nBufferBlock * kBlockBytes;
            const int64_t offset = m_nReadPos - blockStart;
            const int64_t held = std::min<int64_t>(m_nBufferValid, m_nDataEnd - blockStart);
            if (offset >= 0 && offset < held) {
                const auto run = static_cast<size_t>(
                    std::min<int64_t>((held - offset) / 4, static_cast<int64_t>(n - done)));
                for (size_t k = 0; k < run; ++k)
                    DecodeFrame(m_buffer + offset + 4 * static_cast<int64_t>(k), out[done + k]);
                done += run;
                m_nReadPos += 4 * static_cast<int64_t>(run);
                if (run > 0)
                    continue;
            }
        }
        if (ReadFrame(out[done]) != 0)
            return done;
        ++done;
    }
    return done;
}

int CWaveFile::SkipFrames(uint64_t n)
{
    Frame dropped;
    // The rest of the input frame in hand, as ReadFrame takes it.
    for (; n > 0 && m_nRepeat > 0 && m_nReadPos < m_nDataEnd; --n)
        if (ReadFrame(dropped) != 0)
            return 1;
    // Whole input frames: past the end nothing changes any more; otherwise only the last one
    // skipped is read, the frame the next interpolation starts from.
    const auto step = static_cast<uint64_t>(m_nStep);
    const uint64_t inputs = n / step;
    if (inputs > 0 && m_nReadPos < m_nDataEnd) {
        const auto left = static_cast<uint64_t>((m_nDataEnd - m_nReadPos) / m_nBlockAlign);
        if (inputs > left) {
            m_nReadPos = m_nDataEnd;
            return 0;
        }
        if (m_nStep == 1) {
            m_nReadPos += static_cast<int64_t>(inputs) * m_nBlockAlign;
        } else {
            m_nReadPos += static_cast<int64_t>(inputs - 1) * m_nBlockAlign;
            if (ReadInputFrame(m_cur) != 0)
                return 1;
            m_nReadPos += m_nBlockAlign;
        }
    }
    for (n -= inputs * step; n > 0 && m_nReadPos < m_nDataEnd; --n)
        if (ReadFrame(dropped) != 0)
            return 1;
    return 0;
}

// Every byte comes from the cached copy of its own block. Every frame of the data was in
// the file when it was opened: one that is not there now means the file shrank or was
// rewritten while it was being read.
int CWaveFile::ReadInputFrameAcrossBlocks(Frame& dst)
{
    uint8_t bytes[4];
    for (int32_t i = 0; i < m_nBlockAlign; ++i) {
        const int64_t position = m_nReadPos + i;
        const int64_t block = position / kBlockBytes;
        if (block != m_nBufferBlock && LoadBlock(block) != 0)
            return 1;
        const int64_t at = position - block * kBlockBytes;
        if (at >= m_nBufferValid) {
            m_nError = file_error::kChanged;
            return 1;
        }
        bytes[i] = m_buffer[at];
    }
    DecodeFrame(bytes, dst);
    return 0;
}

int CWaveFile::LoadBlock(int64_t block)
{
    m_nBufferBlock = -1;
    m_nBufferValid = 0;
    const int64_t start = block * kBlockBytes;
    if (m_file.Seek(start, SeekFrom::Begin) != start)
        return 1;
    const int64_t got = m_file.Read(m_buffer, kBlockBytes);
    if (got < 0)
        return 1;
    m_nBufferBlock = block;
    m_nBufferValid = static_cast<int32_t>(got);
    return 0;
}

// Unsigned 8-bit sample (128 is the middle) to signed 16-bit, truncated toward zero:
// 0 -> -32767, 127 -> -128, 128 -> 128, 255 -> 32767.
int16_t CWaveFile::Convert8(uint8_t b)
{
    return static_cast<int16_t>((b * (1.0 / 255) * 2 - 1) * 32767);
}

namespace {

void PutU64(uint8_t* p, uint64_t v)
{
    PutU32(p, static_cast<uint32_t>(v & 0xFFFFFFFFu));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The 16 bytes of the format chunk's fields: PCM, stereo, 16-bit.
void PutFormat(uint8_t* p, uint32_t rate)
{
    PutU16(p, kFormatPcm);
    PutU16(p + 2, 2);
    PutU32(p + 4, rate);
    PutU32(p + 8, rate * 4);
    PutU16(p + 12, 4);
    PutU16(p + 14, 16);
}

// RF64 layout: "RF64" -1 "WAVE", "ds64" 28 {RIFF size, data size, frames: 64-bit each;
// table length 0}, "fmt " 16 {...}, "data" -1.
constexpr int kDs64RiffSize = 20;
constexpr int kDs64DataSize = 28;
constexpr int kDs64Frames = 36;
constexpr uint32_t kSeeDs64 = 0xFFFFFFFFu;

// "cue " chunk: the count, then 24 bytes a point. "LIST" chunk: "adtl", then a "labl"
// chunk a point holding the point's id and its label ending in 0, padded to even size.
constexpr uint64_t kCuePointBytes = 24;
constexpr uint64_t kLabelHeadBytes = 12; // "labl", size, id

uint64_t LabelChunkBytes(const CuePoint& cue)
{
    const uint64_t size = 4 + cue.label.size() + 1;
    return 8 + size + (size & 1);
}

bool IsMarkable(const CuePoint& cue)
{
    return cue.frame <= UINT32_MAX;
}

} // namespace

uint64_t CWaveFile::CueBytes(const std::vector<CuePoint>& cues)
{
    uint64_t points = 0;
    uint64_t labels = 0;
    for (const CuePoint& cue : cues) {
        if (!IsMarkable(cue))
            continue;
        points += 1;
        labels += LabelChunkBytes(cue);
    }
    if (points == 0)
        return 0;
    return 8 + 4 + kCuePointBytes * points + 8 + 4 + labels;
}

bool CWaveFile::FitsWav(uint64_t frames, uint64_t trailerBytes)
{
    return frames <= UINT32_MAX && (kHeaderBytes - 8) + 4 * frames + trailerBytes <= UINT32_MAX;
}

uint64_t CWaveFile::OutputBytes(uint64_t frames, uint64_t trailerBytes)
{
    const uint64_t header = FitsWav(frames, trailerBytes) ? kHeaderBytes : kRf64HeaderBytes;
    return header + 4 * frames + trailerBytes;
}

int CWaveFile::CreateWrite(const std::string& path, int sampleRate)
{
    return CreateWrite(path, sampleRate, 0, 0);
}

int CWaveFile::CreateWrite(const std::string& path, int sampleRate, uint64_t frames,
                           uint64_t trailerBytes)
{
    Close();
    m_nError = 0;
    if (m_file.Create(path) != 0)
        return 1;
    m_nSampleRate = sampleRate;
    m_bRf64 = !FitsWav(frames, trailerBytes);
    return WriteHeader(0);
}

int CWaveFile::CreateStream(const std::string& path, int sampleRate, uint64_t frames)
{
    Close();
    m_nError = 0;
    if ((path.empty() ? m_file.OpenStandardOutput() : m_file.Create(path)) != 0)
        return 1;
    m_bStream = true;
    m_nSampleRate = sampleRate;
    m_bRf64 = !FitsWav(frames, 0);
    return WriteHeader(frames);
}

// A file's sizes stay 0 until WriteSizes patches them; a stream's, for `frames`, are final.
int CWaveFile::WriteHeader(uint64_t frames)
{
    m_nTrailerBytes = 0;
    const uint32_t rate = static_cast<uint32_t>(m_nSampleRate);
    const uint64_t dataBytes = m_bStream ? 4 * frames : 0;
    uint8_t header[kRf64HeaderBytes] = {};
    if (m_bRf64) {
        std::memcpy(header, "RF64", 4);
        PutU32(header + 4, kSeeDs64);
        std::memcpy(header + 8, "WAVEds64", 8);
        PutU32(header + 16, 28);
        if (m_bStream) {
            PutU64(header + kDs64RiffSize, (kRf64HeaderBytes - 8) + dataBytes);
            PutU64(header + kDs64DataSize, dataBytes);
            PutU64(header + kDs64Frames, frames);
        }
        std::memcpy(header + 48, "fmt ", 4);
        PutU32(header + 52, 16);
        PutFormat(header + 56, rate);
        std::memcpy(header + 72, "data", 4);
        PutU32(header + 76, kSeeDs64);
    } else {
        std::memcpy(header, "RIFF", 4);
        if (m_bStream)
            PutU32(header + 4, static_cast<uint32_t>((kHeaderBytes - 8) + dataBytes));
        std::memcpy(header + 8, "WAVEfmt ", 8);
        PutU32(header + 16, 16);
        PutFormat(header + 20, rate);
        std::memcpy(header + 36, "data", 4);
        if (m_bStream)
            PutU32(header + 40, static_cast<uint32_t>(dataBytes));
    }
    // Written through at once, so that a medium that takes nothing fails here.
    if (m_file.Write(header, static_cast<size_t>(HeaderBytes())) != 0 || m_file.Flush() != 0) {
        Close();
        return 1;
    }
    m_nFrames = 0;
    return 0;
}

int CWaveFile::WriteFrames(const Frame* frames, size_t n)
{
    static_assert(sizeof(Frame) == 4, "a frame is stored as its two samples");
    if constexpr (std::endian::native == std::endian::little)
        return m_file.Write(frames, n * sizeof(Frame));
    int result = 0;
    for (size_t k = 0; k < n; ++k)
        result = WriteFrame(frames[k]);
    return result;
}

int CWaveFile::WriteCues(const std::vector<CuePoint>& cues)
{
    const uint64_t bytes = CueBytes(cues);
    if (bytes == 0)
        return 0;
    std::vector<uint8_t> chunks(bytes);
    uint8_t* p = chunks.data();
    uint32_t points = 0;
    uint64_t labels = 4;
    for (const CuePoint& cue : cues) {
        if (IsMarkable(cue)) {
            points += 1;
            labels += LabelChunkBytes(cue);
        }
    }
    std::memcpy(p, "cue ", 4);
    PutU32(p + 4, static_cast<uint32_t>(4 + kCuePointBytes * points));
    PutU32(p + 8, points);
    p += 12;
    uint32_t id = 0;
    for (const CuePoint& cue : cues) {
        if (!IsMarkable(cue))
            continue;
        const auto frame = static_cast<uint32_t>(cue.frame);
        PutU32(p, ++id);
        PutU32(p + 4, frame); // position in play order: the frame itself
        std::memcpy(p + 8, "data", 4);
        PutU32(p + 12, 0); // chunk start: the one data chunk
        PutU32(p + 16, 0); // block start: uncompressed data
        PutU32(p + 20, frame);
        p += kCuePointBytes;
    }
    std::memcpy(p, "LIST", 4);
    PutU32(p + 4, static_cast<uint32_t>(labels));
    std::memcpy(p + 8, "adtl", 4);
    p += 12;
    id = 0;
    for (const CuePoint& cue : cues) {
        if (!IsMarkable(cue))
            continue;
        std::memcpy(p, "labl", 4);
        PutU32(p + 4, static_cast<uint32_t>(4 + cue.label.size() + 1));
        PutU32(p + 8, ++id);
        std::memcpy(p + kLabelHeadBytes, cue.label.data(), cue.label.size());
        p += LabelChunkBytes(cue); // the label's ending 0 and any pad byte are already 0
    }
    if (m_file.Write(chunks.data(), chunks.size()) != 0)
        return 1;
    m_nTrailerBytes += bytes;
    return 0;
}

int CWaveFile::WriteSizes(uint64_t frames)
{
    if (m_bStream)
        return m_file.Flush();
    const uint64_t dataBytes = 4 * frames;
    if (m_file.Flush() != 0)
        return 1;
    uint8_t field[8];
    if (m_bRf64) {
        const uint64_t riffBytes = (kRf64HeaderBytes - 8) + dataBytes + m_nTrailerBytes;
        PutU64(field, riffBytes);
        if (m_file.Seek(kDs64RiffSize, SeekFrom::Begin) != kDs64RiffSize ||
            m_file.Write(field, 8) != 0)
            return 1;
        PutU64(field, dataBytes);
        if (m_file.Write(field, 8) != 0)
            return 1;
        PutU64(field, frames);
        static_assert(kDs64Frames == kDs64DataSize + 8 && kDs64DataSize == kDs64RiffSize + 8);
        return m_file.Write(field, 8) != 0 || m_file.Flush() != 0 ? 1 : 0;
    }
    if (!FitsWav(frames, m_nTrailerBytes)) {
        m_nError = EFBIG;
        return 1;
    }
    PutU32(field, static_cast<uint32_t>((kHeaderBytes - 8) + dataBytes + m_nTrailerBytes));
    if (m_file.Seek(4, SeekFrom::Begin) != 4 || m_file.Write(field, 4) != 0)
        return 1;
    PutU32(field, static_cast<uint32_t>(dataBytes));
    if (m_file.Seek(40, SeekFrom::Begin) != 40 || m_file.Write(field, 4) != 0 ||
        m_file.Flush() != 0)
        return 1;
    return 0;
}

int64_t CWaveFile::KeepWrittenFrames(uint64_t frames)
{
    const int64_t size = m_file.GetSize();
    const int header = HeaderBytes();
    if (m_bStream || size < header)
        return -1;
    const int64_t kept = std::min<int64_t>(static_cast<int64_t>(frames), (size - header) / 4);
    return m_file.KeepBytes(header + 4 * kept) == 0 ? kept : -1;
}

int CWaveFile::Close()
{
    const int result = m_file.Close();
    m_bStream = false;
    m_nDataStart = 0;
    m_nDataEnd = 0;
    ResetReading();
    return result;
}
