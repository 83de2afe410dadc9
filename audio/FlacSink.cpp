#include "audio/FlacSink.h"

#include "audio/ChapterComments.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <filesystem>

namespace {

// Fixed predictors with mid/side chosen for each frame: on the ten-minute mix 0.57 s of CPU
// against 1.30 s at libFLAC's default level 5, for 0.6 % more bytes (level 3, without
// mid/side, took 0.76 s for 31 % more). libFLAC 1.4 has no threads, and its frames cannot be
// encoded apart and joined: each frame header numbers the frame, and the encoder offers no
// way to start at a number other than 0.
constexpr unsigned kCompressionLevel = 2;

bool AppendComment(FLAC__StreamMetadata* block, const std::string& name, const std::string& value)
{
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    return FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(),
                                                                          value.c_str()) &&
           FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false);
}

FLAC__StreamEncoderWriteStatus OnWrite(const FLAC__StreamEncoder*, const FLAC__byte bytes[],
                                       size_t n, uint32_t, uint32_t, void* output)
{
    auto& out = *static_cast<FlacSink::Output*>(output);
    if (out.file.Write(bytes, n) != 0)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    out.position += n;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus OnSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* output)
{
    auto& out = *static_cast<FlacSink::Output*>(output);
    const auto to = static_cast<int64_t>(offset);
    // A pipe cannot go back: the stream then keeps the stream info it began with.
    if (out.file.Seek(to, CPlatformFile::SeekFrom::Begin) != to)
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    out.position = offset;
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus OnTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* output)
{
    *offset = static_cast<FlacSink::Output*>(output)->position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

} // namespace

FlacSink::~FlacSink()
{
    Close();
}

int FlacSink::Create(const std::string& path, int sampleRate, uint64_t frames,
                     const std::vector<CuePoint>& cues, const OutputTags&)
{
    return Open(path, sampleRate, frames, cues, false);
}

int FlacSink::CreateStream(const std::string& path, int sampleRate, uint64_t frames)
{
    return Open(path, sampleRate, frames, {}, true);
}

int FlacSink::Open(const std::string& path, int sampleRate, uint64_t frames,
                   const std::vector<CuePoint>& cues, bool stream)
{
    Close();
    ResetBlock();
    m_path = path;
    m_chapters.clear();
    for (const CuePoint& cue : cues)
        if (cue.frame < frames && m_chapters.size() < kMaxChapters)
            m_chapters.push_back(cue);

    m_pEncoder = FLAC__stream_encoder_new();
    m_pComments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (m_pEncoder == nullptr || m_pComments == nullptr) {
        Close();
        return 1;
    }
    for (size_t k = 0; k < m_chapters.size(); ++k) {
        const std::string key = chapter_comments::Key(k + 1);
        if (!AppendComment(m_pComments, key,
                           chapter_comments::Time(m_chapters[k].frame, sampleRate)) ||
            !AppendComment(m_pComments, key + "NAME", m_chapters[k].label)) {
            Close();
            return 1;
        }
    }
    FLAC__StreamMetadata* metadata[] = {m_pComments};
    const bool set =
        FLAC__stream_encoder_set_channels(m_pEncoder, 2) &&
        FLAC__stream_encoder_set_bits_per_sample(m_pEncoder, 16) &&
        FLAC__stream_encoder_set_sample_rate(m_pEncoder, static_cast<uint32_t>(sampleRate)) &&
        FLAC__stream_encoder_set_compression_level(m_pEncoder, kCompressionLevel) &&
        FLAC__stream_encoder_set_total_samples_estimate(m_pEncoder, frames) &&
        FLAC__stream_encoder_set_metadata(m_pEncoder, metadata, 1);
    m_output.position = 0;
    const bool opened = stream && path.empty() ? m_output.file.OpenStandardOutput() == 0
                                               : m_output.file.Create(path) == 0;
    if (!set || !opened ||
        FLAC__stream_encoder_init_stream(m_pEncoder, OnWrite, OnSeek, OnTell, nullptr, &m_output) !=
            FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        Close();
        return 1;
    }
    return 0;
}

int FlacSink::WriteBlock(const Frame* frames, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        m_samples[2 * k] = frames[k].left;
        m_samples[2 * k + 1] = frames[k].right;
    }
    return FLAC__stream_encoder_process_interleaved(m_pEncoder, m_samples, static_cast<uint32_t>(n))
               ? 0
               : 1;
}

// Ends the stream (the encoder goes back to its start to complete the stream info) and
// closes the file.
int FlacSink::EndStream()
{
    if (m_pEncoder == nullptr)
        return 0;
    const int drained = Drain();
    const bool initialized =
        FLAC__stream_encoder_get_state(m_pEncoder) != FLAC__STREAM_ENCODER_UNINITIALIZED;
    const bool ended = !initialized || FLAC__stream_encoder_finish(m_pEncoder);
    const int closed = m_output.file.Close();
    FLAC__stream_encoder_delete(m_pEncoder);
    m_pEncoder = nullptr;
    return drained != 0 || !ended || closed != 0 ? 1 : 0;
}

int FlacSink::Finish(uint64_t frames)
{
    if (m_pEncoder == nullptr)
        return 1;
    if (EndStream() != 0)
        return 1;
    // A mix that ended early (cancelled) keeps only the chapters it reached.
    size_t heard = 0;
    while (heard < m_chapters.size() && m_chapters[heard].frame < frames)
        ++heard;
    return heard < m_chapters.size() ? DropChaptersFrom(heard) : 0;
}

// Rewrites the comments without chapters `first` + 1 on; the space they took becomes
// padding, so only the file's metadata is written again.
int FlacSink::DropChaptersFrom(size_t first) const
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_path, error))
        return 0; // a device takes the stream as it is
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    bool done = false;
    if (chain != nullptr && it != nullptr && FLAC__metadata_chain_read(chain, m_path.c_str())) {
        FLAC__metadata_iterator_init(it, chain);
        do {
            if (FLAC__metadata_iterator_get_block_type(it) != FLAC__METADATA_TYPE_VORBIS_COMMENT)
                continue;
            FLAC__StreamMetadata* comments = FLAC__metadata_iterator_get_block(it);
            for (size_t k = first; k < m_chapters.size(); ++k) {
                const std::string key = chapter_comments::Key(k + 1);
                FLAC__metadata_object_vorbiscomment_remove_entries_matching(comments, key.c_str());
                FLAC__metadata_object_vorbiscomment_remove_entries_matching(comments,
                                                                            (key + "NAME").c_str());
            }
            done = FLAC__metadata_chain_write(chain, true, false);
            break;
        } while (FLAC__metadata_iterator_next(it));
    }
    if (it != nullptr)
        FLAC__metadata_iterator_delete(it);
    if (chain != nullptr)
        FLAC__metadata_chain_delete(chain);
    return done ? 0 : 1;
}

int FlacSink::Close()
{
    const int ended = EndStream();
    if (m_pComments != nullptr) {
        FLAC__metadata_object_delete(m_pComments);
        m_pComments = nullptr;
    }
    return ended;
}
