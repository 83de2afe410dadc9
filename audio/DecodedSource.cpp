#include "audio/DecodedSource.h"

#include "audio/Resampling.h"
#include "audio/RoundedSample.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Frames asked of the resampler at a time when it is flushed.
constexpr int kFlushBlock = 4096;
// Container read errors in a row after which the file is taken as ended: a demuxer that
// cannot resynchronize must not keep the reader busy for ever.
constexpr int kMaxBadReads = 64;
// Decoded frames between two progress reports while counting.
constexpr int kProgressEvery = 64;
// Frames the music may end before its length without a failure: the resampler's rounding of
// the length (a frame or two), never a lost packet.
constexpr uint64_t kEndShortfall = 2;
// How far before the end a header states the last frames are decoded to check it, in seconds.
constexpr int64_t kEndCheckSeconds = 2;

// Demuxers that name other files (playlists, manifests) must not open them: an entry
// is the one file the user chose.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

bool IsPcm(AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

SourceError OpenError(int code)
{
    if (code == AVERROR(ENOENT) || code == AVERROR(ENOTDIR))
        return SourceError::NotFound;
    if (code == AVERROR(EACCES) || code == AVERROR(EPERM))
        return SourceError::NoPermission;
    if (code == AVERROR(EISDIR))
        return SourceError::NotAudio;
    return SourceError::Unreadable;
}

// Output frames at 44100 Hz for `frames` at `rate`.
uint64_t AtOutputRate(int64_t frames, int rate)
{
    if (frames <= 0 || rate <= 0)
        return 0;
    return static_cast<uint64_t>(
        av_rescale_rnd(frames, FrameSource::kRate, rate, AV_ROUND_NEAR_INF));
}

} // namespace

DecodedSource::~DecodedSource()
{
    Close();
}

SourceError DecodedSource::Fail(SourceError error, std::string detail)
{
    m_failure = {error, std::move(detail), m_nDelivered};
    return error;
}

SourceError DecodedSource::Open(const std::string& path, const SourceOptions& options)
{
    // The libraries' own diagnostics would land on the terminal; failures are reported
    // here with their reason instead.
    av_log_set_level(AV_LOG_QUIET);
    m_nDelivered = 0;
    m_nConcealed = 0;
    SourceError error = OpenStream(path);
    if (error != SourceError::None)
        return error;
    if (options.knownFrames != 0) {
        m_nFrames = options.knownFrames;
        return SourceError::None;
    }
    const AVStream* stream = m_pFormat->streams[m_nStream];
    if (HeaderCountIsExact()) {
        const int64_t frames =
            av_rescale_q(stream->duration, stream->time_base, AVRational{1, m_pCodec->sample_rate});
        const bool real = HeaderEndIsReal();
        // Read again from the start: the check left the stream near its end.
        const SourceError reopened = OpenStream(path);
        if (reopened != SourceError::None || real) {
            m_nFrames = AtOutputRate(frames, m_pCodec->sample_rate);
            return reopened;
        }
        // Cut short (or damaged at its end): the frames that really decode.
    } else {
        const int rate = m_pCodec->sample_rate;
        const int64_t stated = StatedFrames();
        // Read again from the start: finding the count may have left the stream anywhere.
        const SourceError reopened = OpenStream(path);
        if (reopened != SourceError::None || stated >= 0) {
            m_nFrames = AtOutputRate(stated, rate);
            return reopened;
        }
    }
    error = CountByDecoding(options.progress);
    if (error != SourceError::None)
        return error;
    // Read again from the start: a fresh open is exact for every format, a seek is not.
    const uint64_t frames = m_nFrames;
    const uint64_t concealed = m_nConcealed;
    Close();
    error = OpenStream(path);
    m_nFrames = frames;
    m_nConcealed = concealed;
    return error;
}

bool DecodedSource::IsMp4() const
{
    return m_pFormat != nullptr &&
           std::string_view(m_pFormat->iformat->name).find("mp4") != std::string_view::npos;
}

SourceError DecodedSource::OpenStream(const std::string& path)
{
    Close();
    AVIOContext* io = nullptr;
    int code = avio_open2(&io, ("file:" + path).c_str(), AVIO_FLAG_READ, nullptr, nullptr);
    m_pIo.reset(io);
    if (code < 0)
        return Fail(OpenError(code));
    m_nFileSize = avio_size(m_pIo.get());
    m_pFormat.reset(avformat_alloc_context());
    if (m_pFormat == nullptr)
        return Fail(SourceError::Unreadable);
    m_pFormat->pb = m_pIo.get();
    m_pFormat->io_open = RefuseNestedOpen;
    // Freed by the open when it fails.
    AVFormatContext* input = m_pFormat.release();
    code = avformat_open_input(&input, path.c_str(), nullptr, nullptr);
    m_pFormat.reset(input);
    if (code < 0) // the context is freed by the failed open
        return Fail(code == AVERROR(EIO) ? SourceError::Unreadable : SourceError::NotAudio);
    // FFmpeg synthesises an SBaGen script's tones (a clock-based schedule is a whole day of
    // sound, counted for minutes): it is a schedule to import, never music to decode.
    if (std::string_view(m_pFormat->iformat->name) == "sbg")
        return Fail(SourceError::UnsupportedFormat, "an SBaGen schedule, not recorded sound");
    if (avformat_find_stream_info(m_pFormat.get(), nullptr) < 0)
        return Fail(SourceError::NotAudio);
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i) {
        AVStream* stream = m_pFormat->streams[i];
        if (m_nStream < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_nStream = static_cast<int>(i);
        else
            stream->discard = AVDISCARD_ALL;
    }
    if (m_nStream < 0)
        return Fail(SourceError::NoAudioStream);
    const AVStream* stream = m_pFormat->streams[m_nStream];
    const AVCodecID id = stream->codecpar->codec_id;
    const AVCodec* decoder = avcodec_find_decoder(id);
    if (decoder == nullptr)
        return Fail(SourceError::UnsupportedCodec, avcodec_get_name(id));
    m_pCodec.reset(avcodec_alloc_context3(decoder));
    if (m_pCodec == nullptr || avcodec_parameters_to_context(m_pCodec.get(), stream->codecpar) < 0)
        return Fail(SourceError::Unreadable);
    m_pCodec->pkt_timebase = stream->time_base;
    m_pCodec->thread_count = 1; // one reading thread; frame threads would only add memory
    if (avcodec_open2(m_pCodec.get(), decoder, nullptr) < 0)
        return Fail(SourceError::UnsupportedCodec, avcodec_get_name(id));
    if (m_pCodec->sample_rate < kMinRate || m_pCodec->sample_rate > kMaxRate)
        return Fail(SourceError::UnsupportedFormat, std::to_string(m_pCodec->sample_rate) + " Hz");
    if (m_pCodec->ch_layout.nb_channels < 1)
        return Fail(SourceError::UnsupportedFormat, "no channels");
    m_pPacket.reset(av_packet_alloc());
    m_pFrame.reset(av_frame_alloc());
    if (m_pPacket == nullptr || m_pFrame == nullptr)
        return Fail(SourceError::Unreadable);
    return SourceError::None;
}

// Lossless codecs other than bare PCM keep their exact sample count in their header
// (FLAC, WavPack, ALAC). Lossy codecs carry encoder delay and padding, and a container's
// duration may be estimated from its bit rate; a PCM file's header may claim more data
// than the file holds. Those are counted by decoding.
bool DecodedSource::HeaderCountIsExact() const
{
    const AVStream* stream = m_pFormat->streams[m_nStream];
    const AVCodecDescriptor* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
    return codec != nullptr && (codec->props & AV_CODEC_PROP_LOSSLESS) != 0 && !IsPcm(codec->id) &&
           stream->duration != AV_NOPTS_VALUE && stream->duration > 0 &&
           m_pFormat->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
}

// A lossless file cut short keeps the length its header states (FLAC's and WavPack's total
// samples, an MP4's sample table). The last frames are decoded from a little before the stated
// end: their time stamps, which each frame carries (the sample number of a FLAC frame or a
// WavPack block), must reach it. A file whose end cannot be found so is not taken at its word.
bool DecodedSource::HeaderEndIsReal()
{
    const AVStream* stream = m_pFormat->streams[m_nStream];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t reached = DecodedEnd();
    m_failure = {};
    m_nConcealed = 0;
    return reached != AV_NOPTS_VALUE && reached >= start + stream->duration;
}

// Frames at the stream's own rate that the decoder delivers, from what the container states
// of them, for the formats whose statement is exact; -1 where it states nothing that can be
// trusted. May leave the stream anywhere.
int64_t DecodedSource::StatedFrames()
{
    const AVCodecID codec = m_pFormat->streams[m_nStream]->codecpar->codec_id;
    const std::string_view container = m_pFormat->iformat->name;
    int64_t frames = -1;
    if (container == "ogg" && (codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_OPUS))
        frames = OggFrames();
    else if (container == "mp3" && codec == AV_CODEC_ID_MP3)
        frames = Mp3Frames();
    else if (IsMp4() && codec == AV_CODEC_ID_AAC)
        frames = Mp4Frames();
    // What probing found is no failure of the music: it is read again from the start.
    m_failure = {};
    m_nConcealed = 0;
    return frames;
}

// An Ogg page's granule position is the exact sample number at its end, and the demuxer
// gives every packet its time stamp from it (the first page's granule, Opus's pre-skip and
// the last page's end trimming included). The frames delivered run from the first decoded
// frame's time stamp to the last one's end, which is found by decoding the last seconds.
int64_t DecodedSource::OggFrames()
{
    if (DecodeNext() != Step::Frame)
        return -1;
    const int64_t first = m_pFrame->pts;
    av_frame_unref(m_pFrame.get());
    if (first == AV_NOPTS_VALUE)
        return -1;
    const int64_t end = DecodedEnd();
    // The last page's granule less the pre-skip (Opus) must be where the decoding ended.
    const AVStream* stream = m_pFormat->streams[m_nStream];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t padding = av_rescale_q(stream->codecpar->initial_padding,
                                         AVRational{1, m_pCodec->sample_rate}, stream->time_base);
    if (end == AV_NOPTS_VALUE || end < first || end != start + stream->duration - padding)
        return -1;
    return av_rescale_q(end - first, stream->time_base, AVRational{1, m_pCodec->sample_rate});
}

// An MP3 with a Xing/Info header states its frame count; the LAME tag's encoder delay and
// padding reach the decoder as the skip-samples of the first and last packets. The
// packets are read (not decoded) to the end: when they fill the stated count, the frames
// delivered are their samples less the skipped ones. A file cut short or damaged fills
// another count (or none is stated: the duration is then guessed from the bit rate).
int64_t DecodedSource::Mp3Frames()
{
    const AVStream* stream = m_pFormat->streams[m_nStream];
    if (m_pFormat->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
        stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return -1;
    int64_t total = 0;
    int64_t skipped = 0;
    for (;;) {
        const int code = av_read_frame(m_pFormat.get(), m_pPacket.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return -1;
        if (m_pPacket->stream_index == m_nStream) {
            if (m_pPacket->duration <= 0) {
                av_packet_unref(m_pPacket.get());
                return -1;
            }
            total += m_pPacket->duration;
            size_t size = 0;
            const uint8_t* skip =
                av_packet_get_side_data(m_pPacket.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip != nullptr && size >= 8)
                skipped += static_cast<int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
        }
        av_packet_unref(m_pPacket.get());
    }
    if (total != stream->duration)
        return -1;
    const int64_t frames =
        av_rescale_q(total, stream->time_base, AVRational{1, m_pCodec->sample_rate}) - skipped;
    return frames >= 0 ? frames : -1;
}

// An MP4's sample table lists every AAC packet, and the decoder delivers a whole frame of
// each; the edit list's start reaches it as the skip-samples of the first packets. The edit
// list's length, which the demuxer gives as the stream's duration, leaves out the encoder's
// padding at the end: the music ends there. Trusted when the table's last packet lies within
// the file.
int64_t DecodedSource::Mp4Frames()
{
    AVStream* stream = m_pFormat->streams[m_nStream];
    const AVCodecParameters* codec = stream->codecpar;
    const int entries = avformat_index_get_entries_count(stream);
    if (codec->profile != FF_PROFILE_AAC_LOW || codec->frame_size <= 0 || entries <= 0 ||
        stream->nb_frames != entries)
        return -1;
    const AVIndexEntry* last = avformat_index_get_entry(stream, entries - 1);
    if (last == nullptr || last->pos + last->size > m_nFileSize)
        return -1;
    int64_t skipped = 0;
    for (;;) {
        if (av_read_frame(m_pFormat.get(), m_pPacket.get()) < 0)
            return -1;
        size_t size = 0;
        const uint8_t* skip =
            av_packet_get_side_data(m_pPacket.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
        const bool ours = m_pPacket->stream_index == m_nStream;
        if (ours && skip != nullptr && size >= 4)
            skipped += AV_RL32(skip);
        av_packet_unref(m_pPacket.get());
        if (ours && skip == nullptr)
            break;
    }
    int64_t frames = static_cast<int64_t>(entries) * codec->frame_size - skipped;
    if (frames >= 0 && stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
        frames = std::min(frames, av_rescale_q(stream->duration, stream->time_base,
                                               AVRational{1, codec->sample_rate}));
    return frames >= 0 ? frames : -1;
}

// The time stamp (in the stream's time base) where the last decoded frame ends, decoding
// the last seconds before the container's stated end (or on to the end from where the
// stream is, when it is shorter); no time stamp when none is found.
int64_t DecodedSource::DecodedEnd()
{
    const AVStream* stream = m_pFormat->streams[m_nStream];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return AV_NOPTS_VALUE;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t end = start + stream->duration;
    const int64_t lead = av_rescale_q(kEndCheckSeconds, AVRational{1, 1}, stream->time_base);
    // A short file is decoded on from where it is: a seek within its first page or frame
    // may not give the frames their time stamps.
    if (end - lead > start) {
        const int64_t target = end - lead;
        if (avformat_seek_file(m_pFormat.get(), m_nStream, INT64_MIN, target, target, 0) < 0)
            return AV_NOPTS_VALUE;
        avcodec_flush_buffers(m_pCodec.get());
        m_bDraining = false;
    }
    int64_t reached = AV_NOPTS_VALUE;
    for (;;) {
        const Step step = DecodeNext();
        if (step == Step::Failed)
            return AV_NOPTS_VALUE;
        if (step != Step::Frame)
            break;
        const int64_t at = m_pFrame->best_effort_timestamp;
        if (at != AV_NOPTS_VALUE && m_pFrame->sample_rate > 0)
            reached = std::max(reached, at + av_rescale_q(m_pFrame->nb_samples,
                                                          AVRational{1, m_pFrame->sample_rate},
                                                          stream->time_base));
        av_frame_unref(m_pFrame.get());
    }
    return reached;
}

SourceError DecodedSource::CountByDecoding(const CountProgress& progress)
{
    const int64_t size = avio_size(m_pIo.get());
    double frames = 0.0; // at 44100 Hz; a stream may change its rate
    for (int decoded = 0;; ++decoded) {
        if (progress && decoded % kProgressEvery == 0 &&
            !progress(size > 0
                          ? std::clamp(static_cast<double>(avio_tell(m_pIo.get())) / size, 0.0, 1.0)
                          : 0.0))
            return Fail(SourceError::Cancelled);
        const Step step = DecodeNext();
        if (step == Step::End)
            break;
        if (step == Step::Failed) {
            m_failure.atFrame = static_cast<uint64_t>(frames);
            return m_failure.error;
        }
        if (m_pFrame->sample_rate > 0)
            frames += static_cast<double>(m_pFrame->nb_samples) * kRate / m_pFrame->sample_rate;
        av_frame_unref(m_pFrame.get());
    }
    m_nFrames = static_cast<uint64_t>(std::llround(frames));
    return SourceError::None;
}

void DecodedSource::Close()
{
    m_pFrame.reset();
    m_pPacket.reset();
    m_pCodec.reset();
    m_pFormat.reset(); // leaves the I/O context open
    m_pIo.reset();
    m_pSwr.reset();
    av_channel_layout_uninit(&m_inLayout);
    m_nInFormat = -1;
    m_nInRate = 0;
    m_nStream = -1;
    m_bDraining = false;
    m_bEnded = false;
    m_nBadReads = 0;
    m_nPendingAt = 0;
    m_nPendingEnd = 0;
    m_nFirstLossAt = UINT64_MAX;
}

// A packet lost to damage: counted, and the first one's place kept (the frames converted
// before it), for a failure found only when the music ends early.
void DecodedSource::NoteLoss()
{
    ++m_nConcealed;
    m_nFirstLossAt = std::min(m_nFirstLossAt, m_nDelivered + (m_nPendingEnd - m_nPendingAt));
}

// The next decoded frame of the stream into m_pFrame. Packets the decoder refuses as
// damaged are skipped and counted, as players do; only a failing read of the file or
// of memory stops the stream.
DecodedSource::Step DecodedSource::DecodeNext()
{
    for (;;) {
        int code = avcodec_receive_frame(m_pCodec.get(), m_pFrame.get());
        if (code == 0) {
            if (m_pFrame->decode_error_flags != 0)
                ++m_nConcealed;
            return Step::Frame;
        }
        if (code == AVERROR_EOF)
            return Step::End;
        if (code == AVERROR(ENOMEM)) {
            Fail(SourceError::Unreadable);
            return Step::Failed;
        }
        if (code != AVERROR(EAGAIN)) {
            NoteLoss();
            if (!m_bDraining)
                continue;
            return Step::End;
        }
        if (m_bDraining)
            return Step::End;
        code = av_read_frame(m_pFormat.get(), m_pPacket.get());
        if (code < 0) {
            if (code != AVERROR_EOF && m_pIo->error != 0) {
                Fail(SourceError::Unreadable);
                return Step::Failed;
            }
            if (code != AVERROR_EOF && ++m_nBadReads < kMaxBadReads && !avio_feof(m_pIo.get())) {
                NoteLoss();
                continue;
            }
            // The end, or a container damaged beyond repair: what was read plays.
            m_bDraining = true;
            avcodec_send_packet(m_pCodec.get(), nullptr);
            continue;
        }
        m_nBadReads = 0;
        if (m_pPacket->stream_index == m_nStream) {
            code = avcodec_send_packet(m_pCodec.get(), m_pPacket.get());
            if (code == AVERROR(ENOMEM)) {
                av_packet_unref(m_pPacket.get());
                Fail(SourceError::Unreadable);
                return Step::Failed;
            }
            if (code < 0)
                NoteLoss();
        }
        av_packet_unref(m_pPacket.get());
    }
}

SourceError DecodedSource::Read(Frame* dst, size_t n)
{
    // One frame at a time is how the run reads: the cheapest path.
    if (n == 1 && m_nPendingAt < m_nPendingEnd && m_nDelivered < m_nFrames) {
        *dst = m_pending[m_nPendingAt++];
        ++m_nDelivered;
        return SourceError::None;
    }
    for (size_t i = 0; i < n;) {
        if (m_nDelivered >= m_nFrames || (m_nPendingAt == m_nPendingEnd && !Refill())) {
            // Past the length, or after a failure: silence. Music that ends well before its
            // length was lost to damage the length's count did not see.
            if (m_bEnded && m_failure.error == SourceError::None && m_nDelivered < m_nFrames &&
                m_nFrames - m_nDelivered > kEndShortfall) {
                Fail(SourceError::Unreadable);
                m_failure.atFrame = std::min(m_nFirstLossAt, m_nDelivered);
            }
            std::fill(dst + i, dst + n, Frame{});
            return m_failure.error == SourceError::Unreadable ||
                           m_failure.error == SourceError::Changed
                       ? m_failure.error
                       : SourceError::None;
        }
        const size_t take = static_cast<size_t>(
            std::min<uint64_t>({n - i, m_nPendingEnd - m_nPendingAt, m_nFrames - m_nDelivered}));
        std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_nPendingAt), take, dst + i);
        m_nPendingAt += take;
        m_nDelivered += take;
        i += take;
    }
    return SourceError::None;
}

// Converts the next decoded frames into m_pending; false at the end of the file (the
// resampler's tail flushed) or after a failure.
bool DecodedSource::Refill()
{
    m_nPendingAt = 0;
    m_nPendingEnd = 0;
    while (m_nPendingEnd == 0) {
        if (m_bEnded || m_failure.error == SourceError::Unreadable ||
            m_failure.error == SourceError::Changed)
            return false;
        const Step step = DecodeNext();
        if (step == Step::Failed)
            return false;
        if (step == Step::End) {
            // A file cut short while it is read ends early: a failure, not silence.
            if (avio_size(m_pIo.get()) < m_nFileSize) {
                Fail(SourceError::Changed);
                return false;
            }
            Flush();
            m_bEnded = true;
            continue;
        }
        const bool converted = ConvertFrame();
        av_frame_unref(m_pFrame.get());
        if (!converted)
            return false;
    }
    return true;
}

// Sets up the conversion for m_pFrame's format, rate and channels when they differ from
// the last frame's (a stream may change them).
bool DecodedSource::Configure()
{
    const AVFrame* f = m_pFrame.get();
    if (f->format == m_nInFormat && f->sample_rate == m_nInRate &&
        av_channel_layout_compare(&f->ch_layout, &m_inLayout) == 0)
        return true;
    m_pSwr.reset();
    av_channel_layout_uninit(&m_inLayout);
    m_nInFormat = -1;
    const int channels = f->ch_layout.nb_channels;
    if (f->sample_rate < kMinRate || f->sample_rate > kMaxRate || channels < 1 ||
        av_channel_layout_copy(&m_inLayout, &f->ch_layout) < 0) {
        Fail(SourceError::UnsupportedFormat, std::to_string(f->sample_rate) + " Hz");
        return false;
    }
    m_nInFormat = f->format;
    m_nInRate = f->sample_rate;
    m_nOutChannels = channels == 1 ? 1 : 2;
    m_bCopy = f->sample_rate == kRate && channels <= 2 &&
              (f->format == AV_SAMPLE_FMT_S16 || f->format == AV_SAMPLE_FMT_S16P);
    if (m_bCopy)
        return true;
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else
        av_channel_layout_copy(&in, &f->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_nOutChannels);
    SwrContext* swr = nullptr;
    int code =
        swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_DBL, kRate, &in,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    m_pSwr.reset(swr);
    av_channel_layout_uninit(&in);
    if (code >= 0) {
        UseSoxrResampling(m_pSwr.get());
        // The down-mix matrix scaled so that no sum exceeds full scale, as the library
        // does for 16-bit output.
        av_opt_set_double(m_pSwr.get(), "rematrix_maxval", 1.0, 0);
        code = swr_init(m_pSwr.get());
    }
    if (code < 0) {
        m_pSwr.reset();
        m_nInFormat = -1;
        Fail(SourceError::UnsupportedFormat,
             av_get_sample_fmt_name(static_cast<AVSampleFormat>(f->format))
                 ? av_get_sample_fmt_name(static_cast<AVSampleFormat>(f->format))
                 : "sample format");
        return false;
    }
    return true;
}

bool DecodedSource::ConvertFrame()
{
    if (m_pFrame->nb_samples <= 0)
        return true;
    if (!Configure())
        return false;
    if (m_bCopy) {
        CopyFrame();
        return true;
    }
    const int room = swr_get_out_samples(m_pSwr.get(), m_pFrame->nb_samples);
    if (room < 0) {
        Fail(SourceError::Unreadable);
        return false;
    }
    return Resample(m_pFrame->extended_data, m_pFrame->nb_samples, room) >= 0;
}

// 16-bit samples at 44100 Hz as they are: the lossless path gives the very frames a WAV
// file with the same samples gives.
void DecodedSource::CopyFrame()
{
    const AVFrame* f = m_pFrame.get();
    const int samples = f->nb_samples;
    if (m_pending.size() < static_cast<size_t>(samples))
        m_pending.resize(static_cast<size_t>(samples));
    m_nPendingEnd = static_cast<size_t>(samples);
    const bool planar = f->format == AV_SAMPLE_FMT_S16P;
    const auto* first = reinterpret_cast<const int16_t*>(f->extended_data[0]);
    if (m_nOutChannels == 1) {
        for (int i = 0; i < samples; ++i)
            m_pending[i] = Frame{first[i], first[i]};
    } else if (planar) {
        const auto* second = reinterpret_cast<const int16_t*>(f->extended_data[1]);
        for (int i = 0; i < samples; ++i)
            m_pending[i] = Frame{first[i], second[i]};
    } else {
        for (int i = 0; i < samples; ++i)
            m_pending[i] = Frame{first[2 * i], first[2 * i + 1]};
    }
}

// Appends what the resampler gives for `samples` input frames into at most `room`
// output frames; the count appended, or -1 after a failure.
int DecodedSource::Resample(const uint8_t* const* input, int samples, int room)
{
    m_converted.resize(static_cast<size_t>(room) * static_cast<size_t>(m_nOutChannels));
    auto* out = reinterpret_cast<uint8_t*>(m_converted.data());
    const int got =
        swr_convert(m_pSwr.get(), &out, room, const_cast<const uint8_t**>(input), samples);
    if (got < 0) {
        Fail(SourceError::Unreadable);
        return -1;
    }
    const size_t start = m_nPendingEnd;
    if (m_pending.size() < start + static_cast<size_t>(got))
        m_pending.resize(start + static_cast<size_t>(got));
    m_nPendingEnd += static_cast<size_t>(got);
    Frame* frames = m_pending.data() + start;
    if (m_nOutChannels == 1) {
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
            frames[i].left = RoundedSample(m_converted[i]);
            frames[i].right = frames[i].left;
        }
    } else {
        RoundFrames(m_converted.data(), frames, static_cast<size_t>(got));
    }
    return got;
}

// The resampler holds the last few milliseconds until it is told the input has ended.
void DecodedSource::Flush()
{
    if (m_pSwr == nullptr)
        return;
    while (Resample(nullptr, 0, kFlushBlock) > 0) {
    }
}
