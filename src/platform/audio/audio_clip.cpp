// AudioClip: decoded PCM, and our reader for PCM WAV files.
//
// A WAV file is a RIFF container: "RIFF" <size> "WAVE" followed by chunks of <id><size><data>
// (data padded to an even length). We need "fmt " (before "data") and "data"; anything else is
// skipped. Every size is checked against the bytes actually present before it is used.
//
// A clip loaded from a file is checked from its chunk headers alone, which is everything that
// can be wrong with a PCM file; its samples are read and converted when they are first asked for
// (a device's first play of it), so a headless run, which never plays them, never reads them.
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/audio.h"
#include "platform/log.h"

namespace sr {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMaxSampleRate = 384000;
constexpr std::size_t kMaxFormatBytes = 64;  // more than any 'fmt ' chunk we read needs

// Builds the value low byte first whatever the machine's own byte order: 0x34 0x12 gives 0x1234.
// No bounds are checked, so the caller must know that both bytes exist.
std::uint16_t ReadU16(std::span<const std::byte> b, std::size_t at) {
    return std::uint16_t(std::to_integer<unsigned>(b[at]) |
                         (std::to_integer<unsigned>(b[at + 1]) << 8));
}

std::uint32_t ReadU32(std::span<const std::byte> b, std::size_t at) {
    return std::uint32_t(ReadU16(b, at)) | (std::uint32_t(ReadU16(b, at + 2)) << 16);
}

// The caller must guarantee four bytes from this position and an id of at least four characters.
bool HasId(std::span<const std::byte> b, std::size_t at, std::string_view id) {
    for (std::size_t i = 0; i < 4; ++i)
        if (std::to_integer<char>(b[at + i]) != id[i]) return false;
    return true;
}

// Unprintable bytes become '?' because the id is quoted in error messages. The ids Decode compares
// against are printable, so they come through unchanged.
std::string ChunkId(std::span<const std::byte> b, std::size_t at) {
    std::string id;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = std::to_integer<char>(b[at + i]);
        id += (c >= 32 && c < 127) ? c : '?';
    }
    return id;
}

// The fields of the "fmt " chunk that decoding needs. The block align is the size of one frame in
// bytes, 4 for 16-bit stereo.
struct WavFormat {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

// Returns an empty string when the format is one we play, else why not.
std::string CheckFormat(std::span<const std::byte> chunk, std::size_t chunkSize,
                        WavFormat& format) {
    if (chunkSize < 16)
        return "truncated 'fmt ' chunk (" + std::to_string(chunkSize) + " of 16 bytes)";
    std::uint16_t tag = ReadU16(chunk, 0);
    format.channels = ReadU16(chunk, 2);
    format.sampleRate = ReadU32(chunk, 4);
    format.blockAlign = ReadU16(chunk, 12);
    format.bitsPerSample = ReadU16(chunk, 14);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (chunkSize < 26) return "truncated extensible 'fmt ' chunk";
        tag = ReadU16(chunk, 24);
    }
    if (tag != kFormatPcm)
        return "unsupported format " + std::to_string(tag) + " (only PCM, format 1, is supported)";
    if (format.channels != 1 && format.channels != 2)
        return "unsupported channel count " + std::to_string(format.channels) +
               " (mono or stereo only)";
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return "unsupported sample size " + std::to_string(format.bitsPerSample) +
               " bits (8 or 16 only)";
    if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate)
        return "invalid sample rate " + std::to_string(format.sampleRate);
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return "inconsistent block align " + std::to_string(format.blockAlign);
    return "";
}

// Where the bytes of a WAV come from: memory, or a file read piece by piece.
class Bytes {
  public:
    virtual ~Bytes() = default;
    [[nodiscard]] virtual std::size_t Size() const = 0;
    // The `n` bytes at `at` (all present, as the caller checked against Size()); empty when
    // they cannot be read.
    virtual std::span<const std::byte> Read(std::size_t at, std::size_t n) = 0;
};

class MemoryBytes : public Bytes {
  public:
    explicit MemoryBytes(std::span<const std::byte> bytes) : bytes_(bytes) {}
    [[nodiscard]] std::size_t Size() const override { return bytes_.size(); }
    std::span<const std::byte> Read(std::size_t at, std::size_t n) override {
        return bytes_.subspan(at, n);
    }

  private:
    std::span<const std::byte> bytes_;
};

class FileBytes : public Bytes {
  public:
    // Opens the file; on failure Size() is 0 and `reason` says why.
    FileBytes(const std::filesystem::path& file, std::string& reason)
        : in_(file, std::ios::binary) {
        if (!in_) {
            reason = "cannot open the file";
            return;
        }
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (ec) {
            reason = "cannot read the file size: " + ec.message();
            return;
        }
        size_ = static_cast<std::size_t>(size);
        open_ = true;
    }
    [[nodiscard]] bool Open() const { return open_; }
    [[nodiscard]] std::size_t Size() const override { return size_; }
    std::span<const std::byte> Read(std::size_t at, std::size_t n) override {
        buffer_.resize(n);
        in_.seekg(std::streamoff(at));
        if (!in_.read(reinterpret_cast<char*>(buffer_.data()), std::streamsize(n))) return {};
        return buffer_;
    }

  private:
    std::ifstream in_;
    std::size_t size_ = 0;
    bool open_ = false;
    std::vector<std::byte> buffer_;
};

// A checked file: its format and where its samples are.
struct WavLayout {
    WavFormat format;
    std::size_t dataAt = 0;
    std::size_t dataBytes = 0;
};

// Walks the chunk headers; on failure returns nothing and sets `reason` (without the file name).
std::optional<WavLayout> Scan(Bytes& bytes, std::string& reason) {
    const std::size_t total = bytes.Size();
    if (total < 12) {
        reason = "too short for a WAV file (" + std::to_string(total) + " bytes)";
        return std::nullopt;
    }
    std::span<const std::byte> header = bytes.Read(0, 12);
    if (header.empty()) {
        reason = "cannot read the file";
        return std::nullopt;
    }
    if (!HasId(header, 0, "RIFF") || !HasId(header, 8, "WAVE")) {
        reason = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    std::optional<WavFormat> format;
    std::size_t at = 12;
    while (at + 8 <= total) {
        std::span<const std::byte> chunk = bytes.Read(at, 8);
        if (chunk.empty()) {
            reason = "cannot read the file";
            return std::nullopt;
        }
        std::string id = ChunkId(chunk, 0);
        std::uint32_t size = ReadU32(chunk, 4);
        std::size_t bodyAt = at + 8;
        if (size > total - bodyAt) {
            reason = "truncated '" + id + "' chunk (declares " + std::to_string(size) + " bytes, " +
                     std::to_string(total - bodyAt) + " present)";
            return std::nullopt;
        }
        if (id == "fmt ") {
            // Only the fields we read; a short chunk is refused before any of them is used.
            std::span<const std::byte> body =
                size >= 16 ? bytes.Read(bodyAt, std::min<std::size_t>(size, kMaxFormatBytes))
                           : std::span<const std::byte>{};
            if (size >= 16 && body.empty()) {
                reason = "cannot read the file";
                return std::nullopt;
            }
            WavFormat f;
            if (reason = CheckFormat(body, size, f); !reason.empty()) return std::nullopt;
            format = f;
        } else if (id == "data") {
            if (!format) {
                reason = "'data' chunk before the 'fmt ' chunk";
                return std::nullopt;
            }
            if (size % format->blockAlign != 0) {
                reason = "truncated 'data' chunk (" + std::to_string(size) +
                         " bytes is not a whole number of frames)";
                return std::nullopt;
            }
            return WavLayout{*format, bodyAt, size};
        }
        at = bodyAt + size + (size & 1u);
    }
    reason = format ? "no 'data' chunk" : "no 'fmt ' chunk";
    return std::nullopt;
}

std::vector<float> ToSamples(std::span<const std::byte> data, const WavFormat& format) {
    std::vector<float> samples;
    if (format.bitsPerSample == 8) {
        samples.reserve(data.size());
        for (std::byte b : data)  // 8-bit WAV is unsigned, centred on 128
            samples.push_back((std::to_integer<int>(b) - 128) / 128.0f);
    } else {
        samples.reserve(data.size() / 2);
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            samples.push_back(std::int16_t(ReadU16(data, i)) / 32768.0f);
    }
    return samples;
}

std::size_t FramesOf(const WavLayout& layout) {
    return layout.dataBytes / layout.format.blockAlign;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file,
                                              std::string& error) {
    std::string reason;
    FileBytes bytes(file, reason);
    std::optional<WavLayout> layout = bytes.Open() ? Scan(bytes, reason) : std::nullopt;
    if (!layout) {
        error = file.string() + ": " + reason;
        return nullptr;
    }
    error.clear();
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->sampleRate_ = int(layout->format.sampleRate);
    clip->channels_ = layout->format.channels;
    clip->frames_ = FramesOf(*layout);
    clip->source_ = Source{file, layout->dataAt, layout->dataBytes, layout->format.bitsPerSample};
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const std::byte> bytes,
                                               const std::string& label, std::string& error) {
    std::string reason;
    MemoryBytes memory(bytes);
    std::optional<WavLayout> layout = Scan(memory, reason);
    if (!layout) {
        error = label + ": " + reason;
        return nullptr;
    }
    error.clear();
    return FromSamples(std::filesystem::path(label).stem().string(), int(layout->format.sampleRate),
                       layout->format.channels,
                       ToSamples(bytes.subspan(layout->dataAt, layout->dataBytes), layout->format));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->frames_ = channels > 0 ? samples.size() / std::size_t(channels) : 0;
    clip->samples_ = std::move(samples);
    return clip;
}

const std::vector<float>& AudioClip::Samples() const {
    if (!source_) return samples_;
    const Source source = std::move(*source_);
    source_.reset();
    WavFormat format;
    format.channels = std::uint16_t(channels_);
    format.bitsPerSample = source.bitsPerSample;
    std::string reason;
    FileBytes bytes(source.file, reason);
    std::span<const std::byte> data;
    if (bytes.Open() && source.dataAt + source.dataBytes <= bytes.Size())
        data = bytes.Read(source.dataAt, source.dataBytes);
    if (data.size() == source.dataBytes) {
        samples_ = ToSamples(data, format);
    } else {
        // The file changed since it was checked: the clip keeps its length and plays silence.
        Log::Error("sound " + source.file.string() + ": " +
                   (reason.empty() ? "its samples cannot be read any more" : reason));
        samples_.assign(frames_ * std::size_t(channels_), 0.0f);
    }
    return samples_;
}

namespace {

std::shared_ptr<AudioClip> LoadFrom(const AssetDatabase& database, const std::string& contentPath) {
    std::filesystem::path file = database.Resolve(contentPath);
    std::string error;
    auto clip = AudioClip::LoadWav(file, error);
    // The reason without the path, which the error names as the content path.
    if (!clip) throw ContentError(contentPath, "", error.substr(file.string().size() + 2));
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> LoadAudioClipAsset(const std::string& contentPath) {
    return LoadFrom(AssetDatabase::Get(), contentPath);
}

void RegisterAudioClipLoader(AssetDatabase& database) {
    // The loader resolves paths through the database it was registered with, which may not be the
    // global one. It holds a reference, so that database must outlive the loader and not move.
    database.RegisterLoader<AudioClip>(
        [&database](const std::string& contentPath) { return LoadFrom(database, contentPath); });
}

}  // namespace sr
