/*
 * Names a file's audio format by opening it with FFmpeg and picking its best audio stream. The
 * name joins a codec name, a container prefix for Ogg and WAV, and the stream's sample rate in
 * kilohertz. A failure to open, probe or find an audio stream gives an empty string.
 */
#include "audio/AudioFormat.h"

#include "audio/FfmpegFree.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <memory>

namespace {

// The names people use for the common codecs; FFmpeg's own short name otherwise.
std::string CodecName(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_VORBIS:
        return "Vorbis";
    case AV_CODEC_ID_OPUS:
        return "Opus";
    case AV_CODEC_ID_MP3:
        return "MP3";
    case AV_CODEC_ID_MP2:
        return "MP2";
    case AV_CODEC_ID_FLAC:
        return "FLAC";
    case AV_CODEC_ID_AAC:
        return "AAC";
    case AV_CODEC_ID_ALAC:
        return "ALAC";
    case AV_CODEC_ID_WAVPACK:
        return "WavPack";
    default:
        break;
    }
    const AVCodecDescriptor* codec = avcodec_descriptor_get(id);
    if (codec == nullptr)
        return "?";
    // Every codec whose FFmpeg name starts with "pcm_" is called PCM, which lets a WAV of plain
    // samples be named just "WAV" below.
    if (std::strncmp(codec->name, "pcm_", 4) == 0)
        return "PCM";
    std::string name = codec->name;
    // Other codecs get their FFmpeg short name in ASCII capitals, so a name such as "ac3" becomes
    // "AC3".
    for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

} // namespace

std::string FormatKilohertz(int hertz)
{
    std::string text = std::to_string(hertz / 1000);
    if (const int rest = hertz % 1000; rest != 0) {
        // Adding 1000 keeps the leading zeros of the three decimals before the trailing zeros are
        // dropped: 44100 gives rest 100, "1100", "100", "1", so "44.1 kHz"; 8012 gives "8.012
        // kHz".
        std::string decimals = std::to_string(1000 + rest).substr(1);
        while (decimals.back() == '0')
            decimals.pop_back();
        text += "." + decimals;
    }
    return text + " kHz";
}

std::string DescribeAudioFormat(const std::string& path)
{
    // The libraries' own diagnostics would land on the terminal; an unreadable file is
    // simply shown without a format.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* opened = nullptr;
    // "file:" keeps a name that looks like a URL a file name.
    if (avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        return {};
    const FfmpegHandle<AVFormatContext> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return {};
    const AVCodecParameters* codec = format->streams[index]->codecpar;
    std::string name = CodecName(codec->codec_id);
    const std::string container = format->iformat->name;
    // Only the Ogg and WAV containers show in the name; another codec inside WAV reads as, say,
    // "WAV MP3".
    if (container == "ogg")
        name = "Ogg " + name;
    else if (container == "wav")
        name = name == "PCM" ? "WAV" : "WAV " + name;
    return name + ", " + FormatKilohertz(codec->sample_rate);
}
