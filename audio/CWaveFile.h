#pragma once

#include "audio/CuePoint.h"
#include "audio/Frame.h"
#include "platform/CPlatformFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reader of RIFF/WAVE PCM input files, delivering stereo 16-bit frames at the target
// rate, and writer of the stereo 16-bit output file: a WAV file with its 44-byte header,
// or an RF64 file (EBU Tech 3306) when the sizes do not fit 32 bits, either optionally
// followed by cue and label chunks. Results: 0 for success, 1 for failure (GetError
// tells why); no messages are shown here.
class CWaveFile
{
public:
    // Bytes in one block of the read cache; block k covers offsets k * 1024 to k * 1024 + 1023.
    static constexpr int kBlockBytes = 1024;
    // Bytes of the output header; the frames follow it.
    static constexpr int kHeaderBytes = 44;
    // Bytes of the RF64 output header: the WAV header plus a "ds64" chunk of 28 bytes.
    static constexpr int kRf64HeaderBytes = 80;

    // Bytes of the chunks WriteCues appends for `cues`; 0 for none.
    static uint64_t CueBytes(const std::vector<CuePoint>& cues);
    // True when an output of `frames` frames followed by `trailerBytes` of chunks fits the
    // 32-bit size fields of a WAV file.
    static bool FitsWav(uint64_t frames, uint64_t trailerBytes);
    // Bytes of such an output file as CreateWrite lays it out (WAV or RF64).
    static uint64_t OutputBytes(uint64_t frames, uint64_t trailerBytes);

    CWaveFile() = default;
    ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // Opens and validates an input and positions it at its first frame. targetRate must be
    // a whole multiple of the input's rate (callers pass 44100). 1 leaves the file closed.
    // A data chunk that claims more bytes than the file holds counts only the whole
    // frames the file holds when it is opened.
    int OpenRead(const std::string& path, int targetRate);
    // After a refused OpenRead of a WAV file: the format detail it does not accept, as
    // "48000 Hz", "24 bits", "3 channels" or "format tag 0x0003"; empty when the file
    // is not a WAV file at all or was not refused for its format.
    const std::string& GetRefusal() const { return m_strRefusal; }
    // Frames in the data chunk at the input's own rate, and that rate.
    uint32_t GetFrameCount() const { return m_nFrames; }
    int GetSampleRate() const { return m_nSampleRate; }
    // The next frame at the target rate; (0, 0) past the end of the data. 1 when the file
    // cannot be read, or holds fewer bytes than when it was opened (file_error::kChanged).
    int ReadFrame(Frame& out);
    // n frames as n calls of ReadFrame would give them; how many came before a failure (n
    // when none failed).
    size_t ReadFrames(Frame* out, size_t n);
    // Leaves the reader as n calls of ReadFrame would, reading only the input frame the
    // interpolation of a lower rate starts from; 1 as ReadFrame fails.
    int SkipFrames(uint64_t n);
    // File offset of the next input frame; SetReadPos takes a value GetReadPos returned
    // on an object reading the same file, and starts the interpolation afresh from (0, 0).
    int64_t GetReadPos() const { return m_nReadPos; }
    void SetReadPos(int64_t pos);

    // Creates (or cuts to length 0) the output and writes its header with both sizes 0.
    int CreateWrite(const std::string& path, int sampleRate);
    // The same for an output planned to hold `frames` frames and `trailerBytes` of chunks
    // after them: a WAV file when they fit its size fields, else an RF64 file, whose
    // 32-bit sizes hold 0xFFFFFFFF and whose ds64 sizes stay 0 until WriteSizes.
    int CreateWrite(const std::string& path, int sampleRate, uint64_t frames,
                    uint64_t trailerBytes);
    bool IsRf64() const { return m_bRf64; }
    // Writes to the standard output (path empty) or to a device such as the null device,
    // with the sizes for `frames` frames written up front (RF64 when they need it): a
    // stream is never patched, and a stream cut short simply ends early.
    int CreateStream(const std::string& path, int sampleRate, uint64_t frames);
    // Appends one frame. Returns 1 once any write of the output has failed.
    int WriteFrame(Frame f)
    {
        const uint8_t bytes[4] = {
            static_cast<uint8_t>(static_cast<uint16_t>(f.left) & 0xFF),
            static_cast<uint8_t>(static_cast<uint16_t>(f.left) >> 8),
            static_cast<uint8_t>(static_cast<uint16_t>(f.right) & 0xFF),
            static_cast<uint8_t>(static_cast<uint16_t>(f.right) >> 8),
        };
        return m_file.Write(bytes, sizeof bytes);
    }
    // Appends n frames, as n calls of WriteFrame would.
    int WriteFrames(const Frame* frames, size_t n);
    // Appends a "cue " chunk and a "LIST"/"adtl" chunk of labels, one point per cue (those
    // at frames past 32 bits are left out), after the last frame; nothing for no cues.
    // WriteSizes counts them.
    int WriteCues(const std::vector<CuePoint>& cues);
    // Writes out every buffered frame, then patches the size fields for `frames` frames
    // and the chunks after them. 1 when the frames or the patch cannot be written, or a
    // WAV file's sizes do not fit their 32-bit fields; the sizes then stay 0 (0xFFFFFFFF
    // in an RF64 file's 32-bit fields, which always refer to its ds64 chunk). A stream's
    // buffered frames are only written out.
    int WriteSizes(uint64_t frames);
    // After a failed write: cuts the output to the whole frames that reached it, at most
    // `frames`, so that WriteSizes can finish it; their number, or -1 when even that fails.
    int64_t KeepWrittenFrames(uint64_t frames);

    // Closes the file; 0, or 1 when buffered output could not be written. Harmless when
    // the file is not open.
    int Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // Why the last operation failed: an errno value or a file_error code (FileError.h).
    int GetError() const { return m_nError != 0 ? m_nError : m_file.GetError(); }

private:
    int WriteHeader(uint64_t frames);
    int HeaderBytes() const { return m_bRf64 ? kRf64HeaderBytes : kHeaderBytes; }
    int ReadHeader();
    int ReadFormat(uint32_t size);
    int Refuse(const std::string& detail);
    void ResetReading();
    int ReadInputFrame(Frame& dst);
    int ReadInputFrameAcrossBlocks(Frame& dst);
    int LoadBlock(int64_t block);
    void DecodeFrame(const uint8_t* bytes, Frame& dst) const;
    static int16_t Convert8(uint8_t b);

    CPlatformFile m_file;
    bool m_bRf64 = false;
    uint64_t m_nTrailerBytes = 0; // chunks written after the data
    std::string m_strRefusal;
    uint8_t m_buffer[kBlockBytes] = {};
    int64_t m_nBufferBlock = -1;
    uint32_t m_nFrames = 0;
    int32_t m_nBytesPerSample = 2;
    int32_t m_nSampleRate = 0;
    int32_t m_nChannels = 2;
    // File offsets are 64-bit so that no input size overflows a position.
    int64_t m_nReadPos = 0;
    int64_t m_nDataStart = 0;
    int64_t m_nDataEnd = 0;
    int32_t m_nTargetRate = 0;
    int32_t m_nRepeat = 0;
    Frame m_prev;
    Frame m_cur;
    // Bytes of m_buffer that the file really holds (fewer than a block at its end).
    int32_t m_nBufferValid = 0;
    // Bytes per input frame: m_nBytesPerSample * m_nChannels.
    int32_t m_nBlockAlign = 4;
    // Delivered frames per input frame: m_nTargetRate / m_nSampleRate.
    int32_t m_nStep = 1;
    // The reader's own failure (the file changed); 0 leaves the file layer's reason.
    int m_nError = 0;
    bool m_bStream = false;
};
