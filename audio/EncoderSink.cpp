#include "audio/EncoderSink.h"

#include "audio/ChapterComments.h"
#include "audio/Resampling.h"
#include "platform/FileError.h"
#include "platform/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace {

// Bytes libavformat gathers before it hands them to the file.
constexpr int kIoBufferBytes = 64 * 1024;

// FFmpeg's error as the reason this sink gives where the file itself did not fail: the
// libraries lack a part the format needs, memory ran out, or the encoder or the container
// writer failed on its own.
int ReasonOf(int averror)
{
    if (averror == AVERROR_ENCODER_NOT_FOUND || averror == AVERROR_MUXER_NOT_FOUND ||
        averror == AVERROR_OPTION_NOT_FOUND || averror == AVERROR_PATCHWELCOME)
        return file_error::kFormatUnavailable;
    if (averror == AVERROR(ENOMEM))
        return ENOMEM;
    return file_error::kEncoderFailed;
}

int WriteToFile(void* opaque, uint8_t* bytes, int n)
{
    auto& file = *static_cast<CPlatformFile*>(opaque);
    if (file.Write(bytes, static_cast<size_t>(n)) != 0)
        return AVERROR(file.GetError() != 0 ? file.GetError() : EIO);
    return n;
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence)
{
    auto& file = *static_cast<CPlatformFile*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE || whence == SEEK_END) {
        // The size on disk counts once the buffered bytes are out.
        if (file.Flush() != 0)
            return AVERROR(EIO);
        const int64_t size = file.GetSize();
        if (size < 0 || whence == AVSEEK_SIZE)
            return size < 0 ? AVERROR(EIO) : size;
        offset += size;
        whence = SEEK_SET;
    }
    const int64_t at = file.Seek(offset, whence == SEEK_CUR ? CPlatformFile::SeekFrom::Current
                                                            : CPlatformFile::SeekFrom::Begin);
    return at < 0 ? AVERROR(EIO) : at;
}

// libavformat's output into `file`; one that cannot seek back for a stream.
AVIOContext* OpenIo(CPlatformFile& file, bool seekable)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr)
        return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, kIoBufferBytes, 1, &file, nullptr, WriteToFile,
                                         seekable ? SeekInFile : nullptr);
    if (io == nullptr) {
        av_free(buffer);
        return nullptr;
    }
    if (!seekable)
        io->seekable = 0;
    return io;
}

// Writes what the context still holds (0, or FFmpeg's error) and frees it.
template <typename Handle> int CloseIo(Handle& io)
{
    if (io == nullptr)
        return 0;
    avio_flush(io.get());
    const int error = io->error;
    io.reset();
    return error;
}

bool ChaptersAsComments(OutputCodec codec)
{
    return codec == OutputCodec::Vorbis || codec == OutputCodec::Opus;
}

void FreeChapters(AVFormatContext* muxer)
{
    for (unsigned k = 0; k < muxer->nb_chapters; ++k) {
        av_dict_free(&muxer->chapters[k]->metadata);
        av_freep(&muxer->chapters[k]);
    }
    av_freep(&muxer->chapters);
    muxer->nb_chapters = 0;
}

} // namespace

void EncoderSink::OutputFree::operator()(AVIOContext* io) const
{
    av_freep(&io->buffer);
    avio_context_free(&io);
}

void EncoderSink::OutputFree::operator()(AVFormatContext* muxer) const
{
    avformat_free_context(muxer);
}

EncoderSink::EncoderSink(const OutputFormat& format, double quality, int threads, bool segmented)
    : m_format(format), m_quality(quality), m_nThreads(std::max(threads, 1)),
      m_bSegmentable(segmented), m_queue(kQueueBlocks, kBlockFrames)
{
}

EncoderSink::~EncoderSink()
{
    Close();
}

int EncoderSink::Create(const std::string& path, int sampleRate, uint64_t frames,
                        const std::vector<CuePoint>& cues, const OutputTags& tags)
{
    return Open(path, sampleRate, frames, cues, tags, false);
}

int EncoderSink::CreateStream(const std::string& path, int sampleRate, uint64_t frames)
{
    return Open(path, sampleRate, frames, {}, {}, true);
}

int EncoderSink::Open(const std::string& path, int sampleRate, uint64_t frames,
                      const std::vector<CuePoint>& cues, const OutputTags& tags, bool stream)
{
    Close();
    ResetBlock();
    m_queue.Reset();
    m_nError = 0;
    m_path = path;
    m_nRate = sampleRate;
    m_nPlanned = frames;
    m_nWritten = 0;
    m_nPadding = 0;
    m_bSegmented = false;
    m_tags = tags;
    m_chapters.clear();
    for (const CuePoint& cue : cues)
        if (cue.frame < frames && m_chapters.size() < m_format.MaxChapters())
            m_chapters.push_back(cue);

    if (!m_format.IsQualityInRange(m_quality)) {
        m_nError = EINVAL;
        return 1;
    }
    av_log_set_level(AV_LOG_QUIET);
    const bool opened =
        stream && path.empty() ? m_file.OpenStandardOutput() == 0 : m_file.Create(path) == 0;
    if (!opened) {
        m_nError = m_file.GetError();
        Release();
        return 1;
    }
    if (OpenEncoder(sampleRate) != 0 || OpenMuxer(stream) != 0) {
        Release();
        return 1;
    }
    if (m_bSegmented)
        m_segments.Start(m_format, m_quality, sampleRate, m_codec.Context()->sample_rate,
                         (m_codec.Context()->flags & AV_CODEC_FLAG_GLOBAL_HEADER) != 0, m_nThreads,
                         [this](AVPacket* packet) { return WritePacket(packet); });
    else
        m_encoder = std::thread(&EncoderSink::Encode, this);
    return 0;
}

int EncoderSink::OpenEncoder(int sampleRate)
{
    const AVOutputFormat* container = av_guess_format(m_format.muxer, nullptr, nullptr);
    if (container == nullptr)
        return Fail(AVERROR_MUXER_NOT_FOUND);
    const bool globalHeader = (container->flags & AVFMT_GLOBALHEADER) != 0;
    const int code = m_codec.Open(m_format, m_quality, sampleRate, globalHeader,
                                  [this](AVPacket* packet) { return WritePacket(packet); });
    if (code < 0)
        return Fail(code);
    m_bSegmented = m_bSegmentable &&
                   SegmentEncoder::Segments(m_format, sampleRate, m_codec.Context()->sample_rate);
    return 0;
}

int EncoderSink::OpenMuxer(bool stream)
{
    m_pIo.reset(OpenIo(m_file, !stream));
    if (m_pIo == nullptr)
        return Fail(AVERROR(ENOMEM));
    AVFormatContext* muxer = nullptr;
    int code = avformat_alloc_output_context2(&muxer, nullptr, m_format.muxer, nullptr);
    m_pMuxer.reset(muxer);
    if (code < 0)
        return Fail(code);
    muxer->pb = m_pIo.get();
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO | MuxerFlags();
    AVStream* audio = avformat_new_stream(muxer, nullptr);
    if (audio == nullptr)
        return Fail(AVERROR(ENOMEM));
    code = avcodec_parameters_from_context(audio->codecpar, m_codec.Context());
    if (code < 0)
        return Fail(code);
    audio->time_base = m_codec.Context()->time_base;
    // The MP4 muxer writes the chapter list given before the trailer only when it had
    // none at the start, so that list waits for the mix's end.
    SetChapters(muxer, m_format.codec == OutputCodec::Aac ? 0 : m_nPlanned);

    AVDictionary* options = MuxerOptions();
    // An MP4 that cannot go back for its index carries it in fragments.
    if (m_format.codec == OutputCodec::Aac && stream)
        av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov", 0);
    code = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (code < 0)
        return Fail(code);
    return 0;
}

int EncoderSink::MuxerFlags() const
{
    return PacketEncoder::NeedsBitExact(m_format.codec) ? AVFMT_FLAG_BITEXACT : 0;
}

AVDictionary* EncoderSink::MuxerOptions() const
{
    AVDictionary* options = nullptr;
    // ID3v2.3: the version players most widely read chapters from.
    if (m_format.codec == OutputCodec::Mp3)
        av_dict_set(&options, "id3v2_version", "3", 0);
    // The MP4 edit list, which gives the mix's length without the encoder's delay and padding,
    // counts in the movie's time scale: in frames, not the default milliseconds, it is exact.
    if (m_format.codec == OutputCodec::Aac)
        av_dict_set_int(&options, "movie_timescale", m_nRate, 0);
    // A bit-exact Ogg stream's serial number is this offset: taken from the mix (its length,
    // rate, tags and chapters), so that the same mix repeats exactly while two different
    // mixes chained into one stream still differ.
    if (ChaptersAsComments(m_format.codec)) {
        uint64_t hash = 14695981039346656037ull; // FNV-1a
        const auto add = [&hash](const void* data, size_t n) {
            for (size_t k = 0; k < n; ++k) {
                hash ^= static_cast<const unsigned char*>(data)[k];
                hash *= 1099511628211ull;
            }
        };
        add(&m_nPlanned, sizeof m_nPlanned);
        add(&m_nRate, sizeof m_nRate);
        for (const std::string* text : {&m_tags.title, &m_tags.comment})
            add(text->c_str(), text->size() + 1);
        for (const CuePoint& cue : m_chapters) {
            add(&cue.frame, sizeof cue.frame);
            add(cue.label.c_str(), cue.label.size() + 1);
        }
        // The option's range is 0 to INT_MAX.
        av_dict_set_int(&options, "serial_offset", static_cast<int64_t>(hash & 0x7fffffff), 0);
    }
    return options;
}

// The title, the comment and the chapters that start before `end`: the MP3 and MP4
// muxers write chapters from the container's list, each lasting until the next one or
// `end`; Ogg takes them as CHAPTERnnn comments beside the tags, as FLAC does.
void EncoderSink::SetChapters(AVFormatContext* muxer, uint64_t end) const
{
    const bool comments = ChaptersAsComments(m_format.codec);
    AVDictionary** tags = comments ? &muxer->streams[0]->metadata : &muxer->metadata;
    av_dict_free(tags);
    if (!m_tags.title.empty())
        av_dict_set(tags, "title", m_tags.title.c_str(), 0);
    if (!m_tags.comment.empty())
        av_dict_set(tags, "comment", m_tags.comment.c_str(), 0);
    FreeChapters(muxer);

    size_t count = 0;
    while (count < m_chapters.size() && m_chapters[count].frame < end)
        ++count;
    if (comments) {
        for (size_t k = 0; k < count; ++k) {
            const std::string key = chapter_comments::Key(k + 1);
            av_dict_set(tags, key.c_str(),
                        chapter_comments::Time(m_chapters[k].frame, m_nRate).c_str(), 0);
            av_dict_set(tags, (key + "NAME").c_str(), m_chapters[k].label.c_str(), 0);
        }
        return;
    }
    if (count == 0)
        return;
    muxer->chapters = static_cast<AVChapter**>(av_calloc(count, sizeof(AVChapter*)));
    for (size_t k = 0; muxer->chapters != nullptr && k < count; ++k) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (chapter == nullptr)
            break;
        chapter->id = static_cast<int64_t>(k + 1);
        chapter->time_base = AVRational{1, m_nRate};
        chapter->start = static_cast<int64_t>(m_chapters[k].frame);
        chapter->end = static_cast<int64_t>(k + 1 < count ? m_chapters[k + 1].frame : end);
        av_dict_set(&chapter->metadata, "title", m_chapters[k].label.c_str(), 0);
        muxer->chapters[muxer->nb_chapters++] = chapter;
    }
}

int EncoderSink::WriteBlock(const Frame* frames, size_t n)
{
    float* block = m_pMuxer == nullptr ? nullptr : m_bSegmented ? m_samples : m_queue.BeginPush();
    if (block == nullptr)
        return 1;
    for (size_t k = 0; k < n; ++k) {
        // 1 / 32768: libswresample's own scale, exact for every 16-bit sample.
        block[2 * k] = static_cast<float>(frames[k].left) * (1.0f / 32768.0f);
        block[2 * k + 1] = static_cast<float>(frames[k].right) * (1.0f / 32768.0f);
    }
    if (m_bSegmented)
        return WriteFloatBlock(block, n);
    m_queue.EndPush(n);
    m_nWritten += n;
    return 0;
}

int EncoderSink::WriteFloatBlock(const float* samples, size_t n)
{
    if (m_pMuxer == nullptr)
        return 1;
    if (m_bSegmented) {
        if (const int code = m_segments.Push(samples, n); code < 0)
            return Fail(code);
        m_nWritten += n;
        return 0;
    }
    while (n != 0) {
        float* block = m_queue.BeginPush();
        if (block == nullptr)
            return 1;
        const size_t take = std::min(n, m_queue.FramesPerBlock());
        std::copy_n(samples, 2 * take, block);
        m_queue.EndPush(take);
        m_nWritten += take;
        samples += 2 * take;
        n -= take;
    }
    return 0;
}

// The encoding thread: every block queued, then the encoder's last packets once the
// queue is closed. On a failure it stops the queue, so that the writer learns of it.
void EncoderSink::Encode()
{
    size_t n = 0;
    while (const float* block = m_queue.BeginPop(n)) {
        const int code = m_codec.Encode(block, n);
        m_queue.EndPop();
        if (code < 0) {
            Fail(code);
            m_queue.Stop();
            return;
        }
    }
    if (const int code = m_codec.End(); code < 0) {
        Fail(code);
        m_queue.Stop();
    }
}

// A packet of the stream, in order, its time stamps in the encoder's samples.
int EncoderSink::WritePacket(AVPacket* packet)
{
    // LAME's last frame may lie wholly past the mix's end, after one that is partly past it;
    // the MP3 writer records the padding of the last packet alone, so that one carries both.
    size_t size = 0;
    uint8_t* skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    const int64_t padding = skip != nullptr && size >= 10 ? AV_RL32(skip + 4) : 0;
    if (m_format.codec == OutputCodec::Mp3 && skip != nullptr && packet->duration == 0)
        AV_WL32(skip + 4, static_cast<uint32_t>(padding + m_nPadding));
    m_nPadding = padding;
    av_packet_rescale_ts(packet, m_codec.Context()->time_base, m_pMuxer->streams[0]->time_base);
    packet->stream_index = 0;
    return av_interleaved_write_frame(m_pMuxer.get(), packet);
}

int EncoderSink::Finish(uint64_t frames)
{
    if (m_pMuxer == nullptr)
        return 1;
    return EndStream(frames, true);
}

int EncoderSink::Close()
{
    if (m_pMuxer == nullptr) {
        Release();
        return 0;
    }
    return EndStream(m_nWritten, false);
}

// Hands on the frames gathered, lets the encoder finish and completes the file, with the
// chapters before `frames`. `finish`: a run's end, whose file is kept, so a cut-short one
// gets its chapters rewritten where the container holds them before the sound.
int EncoderSink::EndStream(uint64_t frames, bool finish)
{
    int failed = Drain();
    // A coded stream needs a frame to be one: a mix ended before its first frame is
    // one silent sample long.
    if (failed == 0 && m_nWritten == 0) {
        const Frame silence;
        failed = WriteBlock(&silence, 1);
    }
    if (m_bSegmented) {
        if (const int code = m_segments.Finish(); code < 0)
            failed = Fail(code);
    } else {
        m_queue.Close();
        if (m_encoder.joinable())
            m_encoder.join();
    }
    if (m_nError != 0)
        failed = 1;
    if (failed == 0) {
        if (m_format.codec == OutputCodec::Aac)
            SetChapters(m_pMuxer.get(), frames);
        const int code = av_write_trailer(m_pMuxer.get());
        if (code < 0)
            failed = Fail(code);
    }
    if (const int code = CloseIo(m_pIo); code < 0 && failed == 0)
        failed = Fail(code);
    if (m_file.Close() != 0 && failed == 0)
        failed = Fail(AVERROR(EIO));
    // The MP3's last chapter ends with the planned mix; Ogg's chapters have starts only.
    const bool stale = !m_chapters.empty() &&
                       (m_format.codec == OutputCodec::Mp3 ? frames < m_nPlanned
                                                           : ChaptersAsComments(m_format.codec) &&
                                                                 m_chapters.back().frame >= frames);
    const bool rewrite = failed == 0 && finish && stale;
    if (rewrite)
        RewriteChapters(frames);
    Release();
    return failed;
}

// Rewrites a file cut short whose chapters precede the sound (the ID3v2 tag of an MP3, the
// comment header in Ogg) without the chapters it never reached: the packets are copied
// unchanged into a new file beside it, which replaces it. On any failure the file stays
// as it is, whole and playable, with its first chapters list.
void EncoderSink::RewriteChapters(uint64_t frames)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, m_path.c_str(), nullptr, nullptr) < 0)
        return;
    const FfmpegHandle<AVFormatContext> in(opened);
    const int index = avformat_find_stream_info(in.get(), nullptr) < 0
                          ? -1
                          : av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    TempFile temp;
    CPlatformFile file;
    Owned<AVIOContext> io;
    Owned<AVFormatContext> muxer;
    AVFormatContext* out = nullptr;
    const FfmpegHandle<AVPacket> ownedPacket(av_packet_alloc());
    AVPacket* packet = ownedPacket.get();
    bool done = false;
    if (index >= 0 && packet != nullptr && temp.Create(m_path) == 0 &&
        file.Create(temp.Path()) == 0 && (io = Owned<AVIOContext>(OpenIo(file, true))) &&
        avformat_alloc_output_context2(&out, nullptr, m_format.muxer, nullptr) >= 0) {
        muxer.reset(out);
        out->pb = io.get();
        out->flags |= AVFMT_FLAG_CUSTOM_IO | MuxerFlags();
        const AVStream* source = in->streams[index];
        AVStream* audio = avformat_new_stream(out, nullptr);
        AVDictionary* options = MuxerOptions();
        bool ok =
            audio != nullptr && avcodec_parameters_copy(audio->codecpar, source->codecpar) >= 0;
        if (ok) {
            audio->codecpar->codec_tag = 0;
            audio->time_base = source->time_base;
            SetChapters(out, frames);
            ok = avformat_write_header(out, &options) >= 0;
        }
        av_dict_free(&options);
        while (ok && av_read_frame(in.get(), packet) >= 0) {
            if (packet->stream_index == index) {
                av_packet_rescale_ts(packet, source->time_base, audio->time_base);
                packet->stream_index = 0;
                packet->pos = -1;
                ok = av_interleaved_write_frame(out, packet) >= 0;
            }
            av_packet_unref(packet);
        }
        done = ok && av_write_trailer(out) >= 0;
    }
    if (CloseIo(io) < 0)
        done = false;
    if (file.Close() != 0)
        done = false;
    if (done)
        temp.RenameOverTarget();
}

// Notes the first failure's reason: the file's own where a write of it failed.
int EncoderSink::Fail(int averror)
{
    const int fileError = m_file.GetError();
    int expected = 0;
    m_nError.compare_exchange_strong(expected, fileError != 0 ? fileError : ReasonOf(averror));
    return 1;
}

void EncoderSink::Release()
{
    if (m_encoder.joinable()) {
        m_queue.Stop();
        m_encoder.join();
    }
    m_segments.Stop();
    CloseIo(m_pIo);
    m_file.Close();
    m_pMuxer.reset();
    m_codec.Close();
}
