// Damaged, truncated, encrypted and oversized members: an error line, or a bounded read,
// and the listing goes on; never a hang or a crash.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "CollectionTestSupport.h"
#include "FixtureImages.h"
#include "HangGuard.h"
#include "TempDir.h"

namespace quarrow::testing {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets a little-endian 16-bit field after every occurrence of a zip header signature.
void setZipField(std::string& zip, std::string_view signature, std::size_t offset, std::uint16_t value) {
    for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
        zip[at + offset] = static_cast<char>(value & 0xFF);
        zip[at + offset + 1] = static_cast<char>(value >> 8);
    }
}

// The offset of the first zip member's data: after its local header, name and extra field.
std::size_t firstZipDataOffset(const std::string& zip) {
    const auto field = [&zip](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    return 30 + field(26) + field(28);
}

// Sets the first zip member's method, in its local header and its central directory entry.
void setFirstZipMethod(std::string& zip, std::uint16_t method) {
    for (const std::size_t at : {std::size_t{0}, zip.find("PK\x01\x02")}) {
        const std::size_t offset = at == 0 ? 8 : 10;
        zip[at + offset] = static_cast<char>(method & 0xFF);
        zip[at + offset + 1] = static_cast<char>(method >> 8);
    }
}

// A fixture made by a real tool (data/make-7z.sh), copied into the test's folder.
std::string copyFixture(const TempDir& dir, const std::string& name) {
    const std::filesystem::path path = dir.path() / name;
    std::filesystem::copy_file(std::filesystem::path(FIXTURE_DIR) / name, path);
    return path.string();
}

std::string cutFile(const std::string& path, std::size_t size) {
    writeAll(path, readAll(path).substr(0, size));
    return path;
}

struct FaultCase {
    std::string name;
    // Writes the file into the folder and returns its path.
    std::function<std::string(const TempDir&)> make;
    // Reports and error lines as one pipe shows them, "@" standing for the file's path.
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& fault) { return out << fault.name; }

std::string substitute(std::string text, const std::string& path) {
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size())) {
        text.replace(at, 1, path);
    }
    return text;
}

// The reports with --no-label --no-list, and an error line.
std::string dos(const std::string& path) { return "\n" + path + "\n"; }
std::string notDos(const std::string& path) { return "\n" + path + "\n\n        Not a standard AmigaDOS disk\n"; }
std::string error(const std::string& path, const std::string& message) {
    return "quarrow-list: " + path + ": " + message + "\n";
}

const std::string kGames = bytesOf(gamesImage());
const std::string kWork = bytesOf(workImage());

std::string zipWith(const TempDir& dir, const std::string& name, const ArchiveKind& kind,
                    const std::vector<Member>& members) {
    const std::string path = (dir.path() / name).string();
    writeArchive(path, kind, members);
    return path;
}

// A tar whose first member declares 4 GiB, as gzip members that repeat one of zeros, so
// that a file of a few MB decompresses to more than 4 GiB; a last member follows.
std::string tarGzBomb(const TempDir& dir) {
    const std::string header = ustarHeader("zeros.adf", "40000000000");  // 4 GiB in octal
    const std::string zeros(1 << 20, '\0');
    std::string bytes = gzipped(header);
    const std::string zeroMember = gzipped(zeros);
    for (int i = 0; i < 4096; ++i) {
        bytes += zeroMember;
    }
    return dir.writeBytes("bomb.tar.gz", bytes);
}

class ArchiveFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ArchiveFault, GivesItsErrorLineAndListsTheRest) {
    const FaultCase& fault = GetParam();
    TempDir dir;
    const std::string file = fault.make(dir);
    const std::string after = dir.write("after.adf", workImage());
    const HangGuard guard("quarrow-list on " + fault.name, std::chrono::seconds(60));
    ProcessOptions sharedPipe;
    sharedPipe.oneSharedPipe = true;
    const ProcessResult result = quarrowList({"--no-list", "--no-label", file, after}, sharedPipe);
    const bool errors = fault.expected.find("quarrow-list: ") != std::string::npos;
    EXPECT_EQ(result.exitStatus, errors ? 1 : 0);
    EXPECT_EQ(result.out, substitute(fault.expected, file) + dos(after));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ArchiveFault,
    ::testing::Values(
        FaultCase{"zip_cut_in_half",
                  [](const TempDir& d) {
                      const std::string zip = zipWith(d, "cut.zip", {"zip", ""}, {Member{"g.adf", kGames}});
                      const std::string bytes = readAll(zip);
                      writeAll(zip, bytes.substr(0, bytes.size() / 2));
                      return zip;
                  },
                  error("@", "Damaged archive")},
        FaultCase{"zip_member_data_damaged",
                  [](const TempDir& d) {
                      const std::string zip = zipWith(d, "bad.zip", {"zip", ""},
                                                      {Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                      std::string bytes = readAll(zip);
                      for (std::size_t i = 60; i < 400; ++i) {
                          bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
                      }
                      writeAll(zip, bytes);
                      return zip;
                  },
                  // libarchive gives up on a zip after broken deflate data.
                  error("@/g.adf", "Damaged member")},
        FaultCase{"zip_unsupported_method",
                  [](const TempDir& d) {
                      const std::string zip = zipWith(d, "odd.zip", {"zip", "", "zip:compression=store"},
                                                      {Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                      std::string bytes = readAll(zip);
                      setZipField(bytes, "PK\x03\x04", 8, 17);  // a method libarchive does not read
                      setZipField(bytes, "PK\x01\x02", 10, 17);
                      writeAll(zip, bytes);
                      return zip;
                  },
                  error("@/g.adf", "Unsupported compression") + error("@/w.adf", "Unsupported compression")},
        FaultCase{"zip_traditional_encryption",
                  [](const TempDir& d) {
                      return zipWith(d, "secret.zip", {"zip", "", "zip:encryption=zipcrypt", "pass"},
                                     {Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                  },
                  error("@/g.adf", "Encrypted member") + error("@/w.adf", "Encrypted member")},
        FaultCase{"zip_aes_encryption",
                  [](const TempDir& d) {
                      return zipWith(d, "aes.zip", {"zip", "", "zip:encryption=aes256", "pass"},
                                     {Member{"g.adf", kGames}});
                  },
                  error("@/g.adf", "Encrypted member")},
        FaultCase{"tar_gz_truncated",
                  [](const TempDir& d) {
                      const std::string tar = zipWith(d, "cut.tar.gz", {"pax", "gzip"},
                                                      {Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                      const std::string bytes = readAll(tar);
                      writeAll(tar, bytes.substr(0, bytes.size() * 3 / 4));
                      return tar;
                  },
                  dos("@/g.adf") + error("@/w.adf", "Truncated archive")},
        FaultCase{"seven_zip_truncated",
                  [](const TempDir& d) {
                      const std::string archive = zipWith(d, "cut.7z", {"7zip", ""}, {Member{"g.adf", kGames}});
                      const std::string bytes = readAll(archive);
                      writeAll(archive, bytes.substr(0, bytes.size() - 40));
                      return archive;
                  },
                  // Its index, at the end, is cut.
                  error("@", "Truncated archive")},
        FaultCase{"adz_truncated",
                  [](const TempDir& d) {
                      const std::string bytes = gzipped(kGames);
                      return d.writeBytes("cut.adz", bytes.substr(0, bytes.size() / 2));
                  },
                  error("@", "Truncated archive")},
        FaultCase{"adz_member_cut_short",
                  [](const TempDir& d) {
                      // Cut short (libarchive does not check gzip's checksum, so damage that
                      // still inflates goes unnoticed).
                      std::string inner = gzipped(kGames);
                      inner.resize(inner.size() / 2);
                      return zipWith(d, "crc.zip", {"zip", ""}, {Member{"g.adz", inner}, Member{"w.adf", kWork}});
                  },
                  error("@/g.adz", "Damaged member") + dos("@/w.adf")},
        // A gzipped image of 4 GiB of zeros: one image's worth is read and the rest never.
        FaultCase{"adz_bomb",
                  [](const TempDir& d) {
                      const std::string zeroMember = gzipped(std::string(1 << 20, '\0'));
                      std::string bytes;
                      for (int i = 0; i < 4096; ++i) {
                          bytes += zeroMember;
                      }
                      return d.writeBytes("bomb.adz", bytes);
                  },
                  notDos("@")},
        FaultCase{"tar_gz_bomb_stops_the_archive", tarGzBomb,
                  notDos("@/zeros.adf") + error("@/zeros.adf", "Member too large to skip")},
        // A gzipped member whose method libarchive lacks (Deflate64): that member alone is lost.
        FaultCase{"adz_member_of_an_unsupported_method_then_the_rest",
                  [](const TempDir& d) {
                      const std::string zip = zipWith(d, "d64.zip", {"zip", "", "zip:compression=store"},
                                                      {Member{"g.adz", gzipped(kGames)}, Member{"w.adf", kWork}});
                      std::string bytes = readAll(zip);
                      setFirstZipMethod(bytes, 9);
                      writeAll(zip, bytes);
                      return zip;
                  },
                  error("@/g.adz", "Unsupported compression") + dos("@/w.adf")},
        // Every real image is a full-size member: its checksum is checked at its very end.
        FaultCase{"zip_full_size_member_with_a_bad_checksum",
                  [](const TempDir& d) {
                      const std::string zip = zipWith(d, "crc.zip", {"zip", "", "zip:compression=store"},
                                                      {Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                      std::string bytes = readAll(zip);
                      bytes[firstZipDataOffset(bytes) + 900'000] ^= 0x01;  // an unused block: only the checksum sees it
                      writeAll(zip, bytes);
                      return zip;
                  },
                  error("@/g.adf", "Damaged member") + dos("@/w.adf")},
        // libarchive 3.6's own skip damages what follows a skipped member of 64 KiB blocks.
        FaultCase{"seven_zip_image_after_a_rom_of_64_kib_blocks",
                  [](const TempDir& d) {
                      return zipWith(d, "rom.7z", {"7zip", ""},
                                     {Member{"kick.rom", std::string(512 << 10, '\0')}, Member{"g.adf", kGames}});
                  },
                  dos("@/g.adf")},
        FaultCase{"seven_zip_unknown_method",
                  [](const TempDir& d) { return copyFixture(d, "deflate64.7z"); },
                  error("@/games.adf", "Unsupported compression")},
        FaultCase{"seven_zip_encrypted_index", [](const TempDir& d) { return copyFixture(d, "encrypted-index.7z"); },
                  error("@", "Encrypted archive")},
        FaultCase{"seven_zip_encrypted_members", [](const TempDir& d) { return copyFixture(d, "encrypted-data.7z"); },
                  error("@/games.adf", "Encrypted member") + error("@/work.adf", "Encrypted member")},
        FaultCase{"tar_cut_in_a_member",
                  [](const TempDir& d) {
                      return cutFile(zipWith(d, "cut.tar", {"ustar", ""}, {Member{"g.adf", kGames}, Member{"w.adf", kWork}}),
                                     1'200'000);
                  },
                  dos("@/g.adf") + error("@/w.adf", "Truncated archive")},
        FaultCase{"tar_cut_in_a_header",
                  [](const TempDir& d) {
                      return cutFile(zipWith(d, "cut.tar", {"ustar", ""}, {Member{"g.adf", kGames}, Member{"w.adf", kWork}}),
                                     512 + 901'120 + 300);
                  },
                  dos("@/g.adf") + error("@", "Truncated archive")},
        FaultCase{"lha_cut",
                  [](const TempDir& d) {
                      const std::filesystem::path lha = d.path() / "cut.lha";
                      std::filesystem::copy_file(LHA_FIXTURE, lha);
                      return cutFile(lha.string(), 6000);
                  },
                  dos("@/games.adf") + notDos("@/blank.adf") + error("@/disks/work.adf", "Truncated archive")},
        FaultCase{"xz_cut",
                  [](const TempDir& d) {
                      return cutFile(zipWith(d, "cut.adf.xz", {"raw", "xz"}, {Member{"image", kGames}}), 200);
                  },
                  error("@", "Truncated archive")},
        // The stream the whole archive is compressed in is broken: the archive is, not a member.
        FaultCase{"tar_xz_damaged_in_a_member",
                  [](const TempDir& d) {
                      std::string noise(300'000, '\0');
                      std::uint32_t x = 1;
                      for (char& c : noise) {
                          x = x * 1103515245u + 12345u;
                          c = static_cast<char>(x >> 16);
                      }
                      const std::string tar = zipWith(d, "bad.tar.xz", {"pax", "xz"},
                                                      {Member{"noise.bin", noise}, Member{"g.adf", kGames}});
                      std::string bytes = readAll(tar);
                      for (std::size_t i = 100'000; i < 100'200; ++i) {
                          bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
                      }
                      writeAll(tar, bytes);
                      return tar;
                  },
                  error("@", "Damaged archive")},
        // The same, found while passing a member that is not an image: text, which xz
        // decompresses, so the damage shows at once.
        FaultCase{"tar_xz_damaged_in_a_member_passed",
                  [](const TempDir& d) {
                      std::string text;
                      for (std::uint32_t x = 1; text.size() < 300'000;) {
                          x = x * 1103515245u + 12345u;
                          text += "word" + std::to_string(x >> 24) + (x % 7 == 0 ? "\n" : " ");
                      }
                      const std::string tar = zipWith(d, "bad.tar.xz", {"pax", "xz"},
                                                      {Member{"notes.txt", text}, Member{"g.adf", kGames}});
                      std::string bytes = readAll(tar);
                      // Past the first 64 KiB the member's header was decompressed with.
                      for (std::size_t i = 20'000; i < 20'200; ++i) {
                          bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
                      }
                      writeAll(tar, bytes);
                      return tar;
                  },
                  error("@", "Damaged archive")},
        // An empty .adz holds no disk, as an empty image file does, whether or not it is gzip.
        FaultCase{"adz_of_nothing", [](const TempDir& d) { return d.writeBytes("none.adz", gzipped("")); }, notDos("@")},
        FaultCase{"adz_members_of_nothing",
                  [](const TempDir& d) {
                      return zipWith(d, "none.zip", {"zip", ""},
                                     {Member{"empty.adz", ""}, Member{"gzip.adf.gz", gzipped("")}});
                  },
                  notDos("@/empty.adz") + notDos("@/gzip.adf.gz")},
        // A link names an image elsewhere; it is no image of its own.
        FaultCase{"zip_symbolic_link_member",
                  [](const TempDir& d) {
                      return zipWith(d, "link.zip", {"zip", ""},
                                     {Member{"g.adf", kGames}, Member{"link.adf", "", "g.adf"}});
                  },
                  dos("@/g.adf")},
        FaultCase{"tar_symbolic_link_member",
                  [](const TempDir& d) {
                      return zipWith(d, "link.tar", {"pax", ""}, {Member{"link.adf", "", "g.adf"}, Member{"g.adf", kGames}});
                  },
                  dos("@/g.adf")},
        // A hard link is a second name of a member before it: of an image, its report; of a
        // member not read, a line that says so.
        FaultCase{"tar_hard_link_members",
                  [](const TempDir& d) {
                      return zipWith(d, "links.tar", {"pax", ""},
                                     {Member{"g.adf", kGames}, Member{"again.adf", "", "", "g.adf"},
                                      Member{"w.bin", kWork}, Member{"w.adf", "", "", "w.bin"}});
                  },
                  dos("@/g.adf") + dos("@/again.adf") + error("@/w.adf", "Link to a member not read")},
        // Passing a member costs its decompression in a solid 7z: 80 MiB of zeros in 12 KB stop
        // the archive; a 5 MB member of real data, stored first, is passed.
        FaultCase{"seven_zip_bomb_stops_the_archive", [](const TempDir& d) { return copyFixture(d, "bomb.7z"); },
                  error("@/a-zeros.bin", "Member too large to skip")},
        FaultCase{"seven_zip_large_member_before_the_images",
                  [](const TempDir& d) {
                      std::string manual;
                      while (manual.size() < 5'000'000) {
                          manual += "%PDF-1.4 Amiga manual page " + std::to_string(manual.size()) + "\n";
                      }
                      return zipWith(d, "manual.7z", {"7zip", ""},
                                     {Member{"manual.pdf", manual}, Member{"g.adf", kGames}, Member{"w.adf", kWork}});
                  },
                  dos("@/g.adf") + dos("@/w.adf")},
        // A zip's members are found through its directory: a large one costs nothing to pass.
        FaultCase{"zip_large_member_is_passed",
                  [](const TempDir& d) {
                      return zipWith(d, "large.zip", {"zip", "", "zip:compression-level=1"},
                                     {Member{"zeros.adf", std::string(80 << 20, '\0')}, Member{"g.adf", kGames}});
                  },
                  notDos("@/zeros.adf") + dos("@/g.adf")}),
    [](const ::testing::TestParamInfo<FaultCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace quarrow::testing
