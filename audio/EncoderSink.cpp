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
#include <libavutil/audio_fifo.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Bytes libavformat gathers before it hands them to the file.
constexpr int kIoBufferBytes = 64 * 1024;
// Frames the converter can hand over at once, whatever it resamples to.
constexpr int kConvertedFrames = 4 * static_cast<int>(OutputSink::kBlockFrames);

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

// The rate the encoder takes: the mix's, or the nearest above it it supports (Opus only
// codes 48000 Hz and divisions of it).
int EncoderRate(const AVCodec* encoder, int rate)
{
    if (encoder->supported_samplerates == nullptr)
        return rate;
    int above = 0;
    int largest = 0;
    for (const int* r = encoder->supported_samplerates; *r != 0; ++r) {
        if (*r == rate)
            return rate;
        if (*r > rate && (above == 0 || *r < above))
            above = *r;
        largest = std::max(largest, *r);
    }
    return above != 0 ? above : largest;
}

AVSampleFormat EncoderSampleFormat(const AVCodec* encoder)
{
    const AVSampleFormat* formats = encoder->sample_fmts;
    if (formats == nullptr)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT})
        for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted)
                return wanted;
    return formats[0];
}

// The channels are coded apart, since the beat lives in the difference between them:
// FFmpeg's AAC encoder codes left and right each on its own (no intensity stereo, noise
// substitution or mid/side; the first two are on by default), Opus goes without the phase
// inversion of its intensity stereo. LAME's joint stereo is mid/side, a lossless matrixing
// (LAME has no intensity stereo), and Vorbis couples the channels losslessly below its
// point-stereo frequency, far above any carrier.
void SetStereoOptions(OutputCodec codec, AVDictionary** options)
{
    switch (codec) {
    case OutputCodec::Aac:
        av_dict_set(options, "aac_is", "0", 0);
        av_dict_set(options, "aac_pns", "0", 0);
        av_dict_set(options, "aac_ms", "0", 0);
        break;
    case OutputCodec::Opus:
        av_dict_set(options, "application", "audio", 0);
        av_dict_set(options, "apply_phase_inv", "0", 0);
        break;
    default:
        break;
    }
}

bool ChaptersAsComments(OutputCodec codec)
{
    return codec == OutputCodec::Vorbis || codec == OutputCodec::Opus;
}

// The Ogg and MP4 muxers put a random stream serial number and the time of writing into
// the file unless they are asked to write bit-exact files; MP3 holds neither.
bool NeedsBitExact(OutputCodec codec)
{
    return codec != OutputCodec::Mp3;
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

void EncoderSink::OutputFree::operator()(uint8_t** planes) const
{
    av_freep(&planes[0]);
    av_freep(&planes);
}

EncoderSink::EncoderSink(const OutputFormat& format, double quality)
    : m_format(format), m_quality(quality), m_queue(kQueueBlocks, kBlockFrames)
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
    m_nNextPts = 0;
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
    m_encoder = std::thread(&EncoderSink::Encode, this);
    return 0;
}

int EncoderSink::OpenEncoder(int sampleRate)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(m_format.encoder);
    if (encoder == nullptr)
        return Fail(AVERROR_ENCODER_NOT_FOUND);
    m_pCodec.reset(avcodec_alloc_context3(encoder));
    if (m_pCodec == nullptr)
        return Fail(AVERROR(ENOMEM));
    m_pCodec->sample_rate = EncoderRate(encoder, sampleRate);
    m_pCodec->time_base = AVRational{1, m_pCodec->sample_rate};
    m_pCodec->sample_fmt = EncoderSampleFormat(encoder);
    av_channel_layout_default(&m_pCodec->ch_layout, 2);
    if (m_format.quality.IsBitrate()) {
        m_pCodec->bit_rate = std::llround(m_quality * 1000.0);
    } else {
        // LAME's VBR level and the Vorbis quality, as FFmpeg takes them.
        m_pCodec->flags |= AV_CODEC_FLAG_QSCALE;
        m_pCodec->global_quality = static_cast<int>(std::lround(m_quality * FF_QP2LAMBDA));
    }
    const AVOutputFormat* container = av_guess_format(m_format.muxer, nullptr, nullptr);
    if (container == nullptr)
        return Fail(AVERROR_MUXER_NOT_FOUND);
    if (container->flags & AVFMT_GLOBALHEADER)
        m_pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (NeedsBitExact(m_format.codec))
        m_pCodec->flags |= AV_CODEC_FLAG_BITEXACT;
    AVDictionary* options = nullptr;
    SetStereoOptions(m_format.codec, &options);
    int code = avcodec_open2(m_pCodec.get(), encoder, &options);
    // An option this FFmpeg does not know would leave the channels to the encoder.
    const bool unknownOption = av_dict_count(options) != 0;
    av_dict_free(&options);
    if (code >= 0 && unknownOption)
        code = AVERROR_OPTION_NOT_FOUND;
    if (code < 0)
        return Fail(code);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    code =
        swr_alloc_set_opts2(&swr, &m_pCodec->ch_layout, m_pCodec->sample_fmt, m_pCodec->sample_rate,
                            &stereo, AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr);
    m_pSwr.reset(swr);
    if (code >= 0 && m_pCodec->sample_rate != sampleRate)
        UseSoxrResampling(swr);
    if (code >= 0)
        code = swr_init(swr);
    if (code < 0)
        return Fail(code);

    const int frameSize = m_pCodec->frame_size > 0 ? m_pCodec->frame_size : kBlockFrames;
    m_pFifo.reset(av_audio_fifo_alloc(m_pCodec->sample_fmt, 2, 2 * kConvertedFrames));
    m_pFrame.reset(av_frame_alloc());
    m_pPacket.reset(av_packet_alloc());
    if (m_pFifo == nullptr || m_pFrame == nullptr || m_pPacket == nullptr)
        return Fail(AVERROR(ENOMEM));
    m_pFrame->nb_samples = frameSize;
    m_pFrame->format = m_pCodec->sample_fmt;
    m_pFrame->sample_rate = m_pCodec->sample_rate;
    code = av_channel_layout_copy(&m_pFrame->ch_layout, &m_pCodec->ch_layout);
    if (code >= 0)
        code = av_frame_get_buffer(m_pFrame.get(), 0);
    uint8_t** converted = nullptr;
    if (code >= 0)
        code = av_samples_alloc_array_and_samples(&converted, nullptr, 2, kConvertedFrames,
                                                  m_pCodec->sample_fmt, 0);
    m_pConverted.reset(converted);
    if (code < 0)
        return Fail(code);
    m_nConvertedCapacity = kConvertedFrames;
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
    code = avcodec_parameters_from_context(audio->codecpar, m_pCodec.get());
    if (code < 0)
        return Fail(code);
    audio->time_base = m_pCodec->time_base;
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
    return NeedsBitExact(m_format.codec) ? AVFMT_FLAG_BITEXACT : 0;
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
    float* block = m_pMuxer != nullptr ? m_queue.BeginPush() : nullptr;
    if (block == nullptr)
        return 1;
    for (size_t k = 0; k < n; ++k) {
        // 1 / 32768: libswresample's own scale, exact for every 16-bit sample.
        block[2 * k] = static_cast<float>(frames[k].left) * (1.0f / 32768.0f);
        block[2 * k + 1] = static_cast<float>(frames[k].right) * (1.0f / 32768.0f);
    }
    m_queue.EndPush(n);
    m_nWritten += n;
    return 0;
}

int EncoderSink::WriteFloatBlock(const float* samples, size_t n)
{
    if (m_pMuxer == nullptr)
        return 1;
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
        const int failed = EncodeSamples(block, n);
        m_queue.EndPop();
        if (failed != 0) {
            m_queue.Stop();
            return;
        }
    }
    if (EncodeEnd() != 0)
        m_queue.Stop();
}

int EncoderSink::EncodeSamples(const float* samples, size_t n)
{
    const auto* in = reinterpret_cast<const uint8_t*>(samples);
    const int converted = swr_convert(m_pSwr.get(), m_pConverted.get(), m_nConvertedCapacity, &in,
                                      static_cast<int>(n));
    if (converted < 0)
        return Fail(converted);
    if (converted > 0 &&
        av_audio_fifo_write(m_pFifo.get(), reinterpret_cast<void**>(m_pConverted.get()),
                            converted) < 0)
        return Fail(AVERROR(ENOMEM));
    while (av_audio_fifo_size(m_pFifo.get()) >= m_pFrame->nb_samples)
        if (SendFrame(m_pFrame->nb_samples) != 0)
            return 1;
    return 0;
}

// The resampler's last frames, the last (shorter) frame and the encoder's delayed packets.
int EncoderSink::EncodeEnd()
{
    for (;;) {
        const int converted =
            swr_convert(m_pSwr.get(), m_pConverted.get(), m_nConvertedCapacity, nullptr, 0);
        if (converted < 0)
            return Fail(converted);
        if (converted == 0)
            break;
        if (av_audio_fifo_write(m_pFifo.get(), reinterpret_cast<void**>(m_pConverted.get()),
                                converted) < 0)
            return Fail(AVERROR(ENOMEM));
    }
    const int frameSize = m_pFrame->nb_samples;
    while (av_audio_fifo_size(m_pFifo.get()) > 0)
        if (SendFrame(std::min(frameSize, av_audio_fifo_size(m_pFifo.get()))) != 0)
            return 1;
    const int code = avcodec_send_frame(m_pCodec.get(), nullptr);
    if (code < 0)
        return Fail(code);
    return WritePackets();
}

int EncoderSink::SendFrame(int samples)
{
    const int frameSize = m_pFrame->nb_samples;
    int code = av_frame_make_writable(m_pFrame.get());
    if (code < 0)
        return Fail(code);
    if (av_audio_fifo_read(m_pFifo.get(), reinterpret_cast<void**>(m_pFrame->data), samples) !=
        samples)
        return Fail(AVERROR(EIO));
    // An encoder that takes no shorter last frame gets it filled with silence.
    if (samples < frameSize && !(m_pCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
        av_samples_set_silence(m_pFrame->data, samples, frameSize - samples, 2,
                               m_pCodec->sample_fmt);
        samples = frameSize;
    }
    m_pFrame->nb_samples = samples;
    m_pFrame->pts = m_nNextPts;
    m_nNextPts += samples;
    code = avcodec_send_frame(m_pCodec.get(), m_pFrame.get());
    m_pFrame->nb_samples = frameSize;
    if (code < 0)
        return Fail(code);
    return WritePackets();
}

int EncoderSink::WritePackets()
{
    for (;;) {
        const int code = avcodec_receive_packet(m_pCodec.get(), m_pPacket.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return 0;
        if (code < 0)
            return Fail(code);
        av_packet_rescale_ts(m_pPacket.get(), m_pCodec->time_base, m_pMuxer->streams[0]->time_base);
        m_pPacket->stream_index = 0;
        const int written = av_interleaved_write_frame(m_pMuxer.get(), m_pPacket.get());
        if (written < 0)
            return Fail(written);
    }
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
    m_queue.Close();
    if (m_encoder.joinable())
        m_encoder.join();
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
    CloseIo(m_pIo);
    m_file.Close();
    m_pMuxer.reset();
    m_pConverted.reset();
    m_nConvertedCapacity = 0;
    m_pFifo.reset();
    m_pFrame.reset();
    m_pPacket.reset();
    m_pSwr.reset();
    m_pCodec.reset();
}
