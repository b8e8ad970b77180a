// AudioClip: decoded PCM, and our reader for PCM WAV files.
//
// A WAV file is a RIFF container: "RIFF" <size> "WAVE" followed by chunks of <id><size><data>
// (data padded to an even length). We need "fmt " (before "data") and "data"; anything else is
// skipped. Every size is checked against the bytes actually present before it is used.
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/audio.h"

namespace sr {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The limit also guarantees that the rate fits the int that DecodeClip converts it to.
constexpr std::uint32_t kMaxSampleRate = 384000;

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
std::string CheckFormat(std::span<const std::byte> chunk, WavFormat& format) {
    // Sixteen bytes cover the fixed fields read below, the last of which occupies bytes 14 and 15.
    if (chunk.size() < 16)
        return "truncated 'fmt ' chunk (" + std::to_string(chunk.size()) + " of 16 bytes)";
    std::uint16_t tag = ReadU16(chunk, 0);
    format.channels = ReadU16(chunk, 2);
    format.sampleRate = ReadU32(chunk, 4);
    format.blockAlign = ReadU16(chunk, 12);
    format.bitsPerSample = ReadU16(chunk, 14);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID.
        if (chunk.size() < 26) return "truncated extensible 'fmt ' chunk";
        // This reads bytes 24 and 25, hence the 26-byte minimum above. Replacing the tag lets the
        // PCM test below serve both header kinds.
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
    // With the channel and bit checks passed, this leaves only 1, 2 or 4, so Decode can take a
    // remainder by it without dividing by zero.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return "inconsistent block align " + std::to_string(format.blockAlign);
    return "";
}

// Parses the whole file; on failure returns nothing and sets `reason` (without the file name).
std::optional<std::pair<WavFormat, std::vector<float>>> Decode(std::span<const std::byte> bytes,
                                                               std::string& reason) {
    // Twelve bytes hold "RIFF", a size and "WAVE". That size isn't used; the bounds come from the
    // bytes actually present.
    if (bytes.size() < 12) {
        reason = "too short for a WAV file (" + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    if (!HasId(bytes, 0, "RIFF") || !HasId(bytes, 8, "WAVE")) {
        reason = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    std::optional<WavFormat> format;
    std::size_t at = 12;
    // A chunk header takes eight bytes, so fewer than eight left over at the end are ignored.
    while (at + 8 <= bytes.size()) {
        std::string id = ChunkId(bytes, at);
        std::uint32_t size = ReadU32(bytes, at + 4);
        std::size_t bodyAt = at + 8;
        // The loop condition guarantees that the body starts within the data, so the subtraction
        // can't wrap. Comparing this way also avoids adding a size taken from the file to an
        // offset.
        if (size > bytes.size() - bodyAt) {
            reason = "truncated '" + id + "' chunk (declares " + std::to_string(size) + " bytes, " +
                     std::to_string(bytes.size() - bodyAt) + " present)";
            return std::nullopt;
        }
        std::span<const std::byte> body = bytes.subspan(bodyAt, size);
        if (id == "fmt ") {
            WavFormat f;
            if (reason = CheckFormat(body, f); !reason.empty()) return std::nullopt;
            format = f;
        } else if (id == "data") {
            // Without the format, neither the sample width nor the frame size is known.
            if (!format) {
                reason = "'data' chunk before the 'fmt ' chunk";
                return std::nullopt;
            }
            // For 16-bit stereo, 10 bytes would be two and a half frames and are refused. An empty
            // chunk passes and gives a clip with no frames.
            if (size % format->blockAlign != 0) {
                reason = "truncated 'data' chunk (" + std::to_string(size) +
                         " bytes is not a whole number of frames)";
                return std::nullopt;
            }
            std::vector<float> samples;
            if (format->bitsPerSample == 8) {
                // One byte is one sample here: 0 becomes -1, 128 becomes 0 and 255 becomes about
                // 0.992.
                samples.reserve(size);
                for (std::byte b : body)  // 8-bit WAV is unsigned, centred on 128
                    samples.push_back((std::to_integer<int>(b) - 128) / 128.0f);
            } else {
                // Two bytes make one sample. The cast to a signed 16-bit value restores the sign:
                // 0x8000 becomes -1 and 0x4000 becomes 0.5.
                samples.reserve(size / 2);
                for (std::size_t i = 0; i + 1 < size; i += 2)
                    samples.push_back(std::int16_t(ReadU16(body, i)) / 32768.0f);
            }
            // The first "data" chunk ends the parse, so whatever follows it is not looked at.
            return std::pair{*format, std::move(samples)};
        }
        // An odd-sized body is followed by a pad byte: a size of 5 advances by 6. If that byte is
        // absent at the end of the file, the position passes the end by one and the loop stops.
        at = bodyAt + size + (size & 1u);
    }
    reason = format ? "no 'data' chunk" : "no 'fmt ' chunk";
    return std::nullopt;
}

std::optional<std::vector<std::byte>> ReadFile(const std::filesystem::path& file,
                                               std::string& reason) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "cannot open the file";
        return std::nullopt;
    }
    std::error_code ec;
    // The error_code form reports a failure through the reason instead of throwing.
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        reason = "cannot read the file size: " + ec.message();
        return std::nullopt;
    }
    std::vector<std::byte> bytes(size);
    // A read that comes up short counts as a failure. An empty file reads successfully and is then
    // refused by Decode as too short.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        reason = "cannot read the file";
        return std::nullopt;
    }
    return bytes;
}

// The common step behind LoadWav, ParseWav and LoadFrom. On failure it returns null with the
// reason lacking any source name, so each caller adds its own.
std::shared_ptr<AudioClip> DecodeClip(std::span<const std::byte> bytes, const std::string& name,
                                      std::string& reason) {
    auto decoded = Decode(bytes, reason);
    if (!decoded) return nullptr;
    // These names refer into the decoded pair, so the move below hands over the sample buffer
    // without copying it.
    auto& [format, samples] = *decoded;
    return AudioClip::FromSamples(name, int(format.sampleRate), format.channels,
                                  std::move(samples));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file,
                                              std::string& error) {
    std::string reason;
    auto bytes = ReadFile(file, reason);
    // If reading fails, decoding is skipped and the reason from ReadFile is the one reported.
    auto clip = bytes ? DecodeClip(*bytes, file.stem().string(), reason) : nullptr;
    // Success clears any message left in the caller's string.
    error = clip ? "" : file.string() + ": " + reason;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const std::byte> bytes,
                                               const std::string& label, std::string& error) {
    std::string reason;
    // The label is treated as a path only to get the name: "sounds/gem.wav" gives "gem". No file
    // is opened.
    auto clip = DecodeClip(bytes, std::filesystem::path(label).stem().string(), reason);
    error = clip ? "" : label + ": " + reason;
    return clip;
}

// Stores the values as given, without checking them. The samples should be whole frames, since
// FrameCount divides by the channel count and drops a remainder.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->samples_ = std::move(samples);
    return clip;
}

namespace {

std::shared_ptr<AudioClip> LoadFrom(const AssetDatabase& database, const std::string& contentPath) {
    std::filesystem::path file = database.Resolve(contentPath);
    std::string reason;
    auto bytes = ReadFile(file, reason);
    auto clip = bytes ? DecodeClip(*bytes, file.stem().string(), reason) : nullptr;
    // The error names the content path and not the resolved file, so it matches what the content
    // refers to.
    if (!clip) throw ContentError(contentPath, "", reason);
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
