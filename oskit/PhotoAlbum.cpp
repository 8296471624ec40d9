// The photo album stand-in; see PhotoAlbum.h.
#include "oskit/PhotoAlbum.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "oskit/Home.h"
#include "oskit/RunLoop.h"

namespace oskit {

namespace {

// Turns a block of RGBA bytes into a numbered PNG file in a folder of its own. A call enters
// through writeImage, which has save check the switch and the pixel count, make the folders, claim
// an unused name and hand the open file to writePng. A failure on the way fills one error text,
// which writeImage passes to the completion; on success it stays empty.
void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// Only plain locals live across the setjmp, so the longjmp of an error skips no destructor.
bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngQuiet);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called; a libpng error in any later call jumps back here with 1,
    // and the structs are freed below. A null info ends the test before setjmp is reached.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding: at width 100, row 2 starts at byte 800. The casts come
        // before the products, so they are not computed in int.
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Makes dir with mode 0700 (and tightens it when it was there).
bool privateFolder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // mkdir's mode is cut by the umask and does not touch a folder that exists, so the mode is set
    // again here.
    return chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

PhotoAlbum& PhotoAlbum::shared() {
    static PhotoAlbum album;
    return album;
}

std::string PhotoAlbum::folder() { return homeDirectory() + "/Library/Photos"; }

bool PhotoAlbum::save(const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (!m_bAllowed) {
        error = "the user has not allowed this application to save to the photo album";
        return false;
    }
    // writePng reads height rows of width * 4 bytes unchecked, so the size must match exactly: 2
    // by 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "the picture has no pixels";
        return false;
    }
    const std::string library = homeDirectory() + "/Library";
    if (mkdir(library.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + library;
        return false;
    }
    if (!privateFolder(folder())) {
        error = "cannot make " + folder();
        return false;
    }
    // A new name each time: IMG_0001.png, IMG_0002.png, ...; O_EXCL never reuses a file.
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/IMG_%04d.png", n);
        const std::string path = folder() + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name moves on to the next number; any other error would likely meet
            // every name, so it ends the save.
            if (errno == EEXIST) continue;
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        FILE* file = fdopen(fd, "wb");
        if (file == nullptr) {
            close(fd);
            unlink(path.c_str());
            error = "cannot write " + path;
            return false;
        }
        const bool written = writePng(file, rgba.data(), width, height);
        // fclose comes first in the test so that the file is closed even when writing failed. It
        // also flushes the last buffered bytes, so it can fail itself.
        if (std::fclose(file) != 0 || !written) {
            unlink(path.c_str());
            error = "cannot write " + path;
            return false;
        }
        m_vSaved.push_back(path);
        return true;
    }
    error = "the photo album is full";
    return false;
}

void PhotoAlbum::writeImage(const std::vector<uint8_t>& rgba, int width, int height, Completion completion) {
    std::string error;
    save(rgba, width, height, error);
    if (!completion) return;
    std::shared_ptr<RunLoop> main = RunLoop::main();
    // The text is copied into the posted call, as this frame is gone by then. A loop that refuses
    // the post has the completion called here instead.
    if (!main || !main->post([completion, error] { completion(error); })) completion(error);
}

}  // namespace oskit
