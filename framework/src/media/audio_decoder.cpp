// Whole-file decoding to the mix format with FFmpeg.
//
// Compressed formats carry silence the encoder added: MP3 and AAC prime the
// decoder with a frame or so at the start and pad the last frame. A looping
// effect plays that silence as a gap, so it is trimmed here: the containers
// that know the true length (LAME/Xing headers in MP3, edit lists in MP4)
// hand the start (and for MP3 the end) to the decoder as skip-samples side
// data and libavcodec cuts it. MP4 marks the true end only through the last
// packet's duration, so the packet timeline cuts any small overshoot at the
// end. Streams without side data fall back on the codec parameters' initial
// and trailing padding.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "fw/audio_backend.h"
#include "fw/log.h"

namespace fw {
namespace {

// Six minutes of stereo float is about 130 MB; nothing the game plays is
// anywhere near that, so a longer file is cut rather than allowed to eat memory.
constexpr std::size_t kMaxFrames = static_cast<std::size_t>(kMixRate) * 60 * 6;

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

class Decoder {
public:
    ~Decoder() { av_channel_layout_uninit(&swrLayout_); }
    bool run(const std::string& path, PcmSound& out, std::string& err);

private:
    bool openResampler(const AVFrame* frame, std::string& err);
    bool convert(const AVFrame* frame, std::string& err);  // nullptr flushes
    bool drainFrames(std::string& err);

    std::unique_ptr<AVFormatContext, FormatCloser> fmt_;
    std::unique_ptr<AVCodecContext, CodecCloser> codec_;
    std::unique_ptr<SwrContext, SwrFree> swr_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    int swrRate_ = 0;
    int swrFormat_ = -1;
    AVChannelLayout swrLayout_{};
    int outChannels_ = 2;
    std::vector<float> pcm_;  // outChannels_ interleaved
    std::vector<float> chunk_;
    bool truncated_ = false;
};

bool Decoder::openResampler(const AVFrame* frame, std::string& err) {
    if (swr_) {
        // The stream changed format mid-way: keep what the old settings still hold.
        if (!convert(nullptr, err)) return false;
        swr_.reset();
        av_channel_layout_uninit(&swrLayout_);
    }
    const int inChannels = frame->ch_layout.nb_channels;
    if (inChannels <= 0) {
        err = "stream has no channels";
        return false;
    }
    // Mono stays mono here and is copied to both sides afterwards, at full
    // level; the resampler's own upmix would lower it by 3 dB.
    outChannels_ = inChannels == 1 ? 1 : 2;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels_);
    AVChannelLayout inLayout;
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&inLayout, inChannels);
    } else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
        err = "cannot copy the channel layout";
        return false;
    }
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLT, kMixRate, &inLayout,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    swr_.reset(raw);
    if (rc >= 0) rc = swr_init(swr_.get());
    av_channel_layout_uninit(&outLayout);
    if (rc < 0) {
        av_channel_layout_uninit(&inLayout);
        err = "cannot set up resampling: " + avError(rc);
        return false;
    }
    av_channel_layout_uninit(&inLayout);
    // Remember the layout as frames report it, so the next frame compares equal.
    if (av_channel_layout_copy(&swrLayout_, &frame->ch_layout) < 0) {
        err = "cannot copy the channel layout";
        return false;
    }
    swrRate_ = frame->sample_rate;
    swrFormat_ = frame->format;
    return true;
}

bool Decoder::convert(const AVFrame* frame, std::string& err) {
    const int inSamples = frame ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(swr_.get(), inSamples);
    if (capacity < 0) {
        err = "resampler failed";
        return false;
    }
    for (;;) {
        chunk_.resize(static_cast<std::size_t>(capacity + 32) * outChannels_);
        auto* dst = reinterpret_cast<std::uint8_t*>(chunk_.data());
        const int got = swr_convert(swr_.get(), &dst, capacity + 32,
                                    frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                    inSamples);
        if (got < 0) {
            err = "resampling failed: " + avError(got);
            return false;
        }
        const std::size_t room = kMaxFrames - pcm_.size() / outChannels_;
        std::size_t keep = static_cast<std::size_t>(got);
        if (keep > room) {
            keep = room;
            truncated_ = true;
        }
        pcm_.insert(pcm_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(keep * outChannels_));
        // When feeding, one call takes all input; when flushing, call until dry.
        if (frame || got == 0 || truncated_) return true;
    }
}

bool Decoder::drainFrames(std::string& err) {
    for (;;) {
        const int rc = avcodec_receive_frame(codec_.get(), frame_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            err = "decoding failed: " + avError(rc);
            return false;
        }
        const AVFrame* f = frame_.get();
        if (f->nb_samples > 0 && !truncated_) {
            if (f->sample_rate <= 0) {
                err = "frame without a sample rate";
                return false;
            }
            const bool changed = !swr_ || f->sample_rate != swrRate_ || f->format != swrFormat_ ||
                                 av_channel_layout_compare(&f->ch_layout, &swrLayout_) != 0;
            if (changed && !openResampler(f, err)) return false;
            if (!convert(f, err)) return false;
        }
        av_frame_unref(frame_.get());
    }
}

bool Decoder::run(const std::string& path, PcmSound& out, std::string& err) {
    AVFormatContext* rawFmt = nullptr;
    // FFmpeg's default probe reads up to 5 MB to be sure of odd streams (for
    // PCM in WAV it scans for hidden DTS or MP3); a game's effects are plain
    // audio, and the first 64 KB say all there is to say.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", "65536", 0);
    int rc = avformat_open_input(&rawFmt, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        err = "cannot open: " + avError(rc);
        return false;
    }
    fmt_.reset(rawFmt);
    rc = avformat_find_stream_info(fmt_.get(), nullptr);
    if (rc < 0) {
        err = "cannot read stream info: " + avError(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) {
        err = "no decodable audio stream";
        return false;
    }
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex) fmt_->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = fmt_->streams[streamIndex];

    codec_.reset(avcodec_alloc_context3(decoder));
    frame_.reset(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!codec_ || !frame_ || !packet) {
        err = "out of memory";
        return false;
    }
    rc = avcodec_parameters_to_context(codec_.get(), stream->codecpar);
    if (rc >= 0) {
        codec_->pkt_timebase = stream->time_base;
        rc = avcodec_open2(codec_.get(), decoder, nullptr);
    }
    if (rc < 0) {
        err = "cannot open the decoder: " + avError(rc);
        return false;
    }

    bool sawSkipData = false;
    std::int64_t firstPts = AV_NOPTS_VALUE;
    std::int64_t endPts = AV_NOPTS_VALUE;  // end of the last timed packet
    for (;;) {
        rc = av_read_frame(fmt_.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            // A damaged tail still leaves the sound before it usable.
            log("audio: %s: read error (%s), keeping what was decoded", path.c_str(), avError(rc).c_str());
            break;
        }
        if (packet->stream_index == streamIndex) {
            if (av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, nullptr)) sawSkipData = true;
            if (packet->pts != AV_NOPTS_VALUE) {
                if (firstPts == AV_NOPTS_VALUE) firstPts = packet->pts;
                if (packet->duration > 0 && (endPts == AV_NOPTS_VALUE || packet->pts + packet->duration > endPts))
                    endPts = packet->pts + packet->duration;
            }
            rc = avcodec_send_packet(codec_.get(), packet.get());
            // Invalid data in one packet is skipped, as players do.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                av_packet_unref(packet.get());
                err = "decoding failed: " + avError(rc);
                return false;
            }
            if (!drainFrames(err)) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
        if (truncated_) break;
    }
    avcodec_send_packet(codec_.get(), nullptr);
    if (!drainFrames(err)) return false;
    if (!swr_) {
        err = "no audio in the file";
        return false;
    }
    if (!truncated_ && !convert(nullptr, err)) return false;
    if (truncated_) log("audio: %s is longer than %zu s, cut", path.c_str(), kMaxFrames / kMixRate);

    std::size_t frames = pcm_.size() / outChannels_;
    std::size_t first = 0;
    if (!sawSkipData) {
        const double toOut = static_cast<double>(kMixRate) / (swrRate_ > 0 ? swrRate_ : kMixRate);
        const auto lead = static_cast<std::size_t>(std::max(0, stream->codecpar->initial_padding) * toOut + 0.5);
        const auto tail = static_cast<std::size_t>(std::max(0, stream->codecpar->trailing_padding) * toOut + 0.5);
        first = std::min(lead, frames);
        frames -= first;
        frames -= std::min(tail, frames);
    }

    const std::int64_t startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : firstPts;
    if (!truncated_ && startPts != AV_NOPTS_VALUE && endPts != AV_NOPTS_VALUE && endPts > startPts) {
        const std::int64_t expected = av_rescale_q(endPts - startPts, stream->time_base, AVRational{1, kMixRate});
        // Only a tail of padding, never a guess that would cut real sound:
        // timelines that disagree by more than a couple of codec frames are left alone.
        constexpr std::int64_t kMaxTailPadding = 4096;
        const auto have = static_cast<std::int64_t>(frames);
        if (expected > 0 && have > expected && have - expected <= kMaxTailPadding)
            frames = static_cast<std::size_t>(expected);
    }

    out.samples.resize(frames * kMixChannels);
    const float* src = pcm_.data() + first * outChannels_;
    if (outChannels_ == 1) {
        for (std::size_t i = 0; i < frames; ++i) out.samples[2 * i] = out.samples[2 * i + 1] = src[i];
    } else {
        std::memcpy(out.samples.data(), src, frames * kMixChannels * sizeof(float));
    }
    return true;
}

}  // namespace

std::shared_ptr<const PcmSound> decodeAudioFile(const std::string& path, std::string* error) {
    static std::once_flag quiet;
    // FFmpeg's own chatter (header warnings on every odd file) would drown our log.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

    auto sound = std::make_shared<PcmSound>();
    std::string err;
    if (!Decoder().run(path, *sound, err)) {
        if (error) *error = err;
        return nullptr;
    }
    return sound;
}

}  // namespace fw
