/* A file system for the fault tests: passes everything through to a folder on disk, except that
 * every fsync and fdatasync fails with EIO, as on a FUSE or network file system whose storage went
 * away. With --stall-wav-reads every read of a file whose name ends in ".wav" also stops
 * answering for a minute (a stalled NFS or sshfs home), after saying so on the standard error
 * output; the rest goes on, each request on a thread of its own.
 * Usage: failing_sync_fs BACKING_FOLDER MOUNT_POINT [--stall-wav-reads] (stays in the foreground). */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

static int Backing = -1;
static int StallWavReads = 0;

/* The name below the backing folder: "." for the root, else the path without its leading '/'. */
static const char *Rel(const char *path)
{
    return path[1] ? path + 1 : ".";
}

static int Fail(int result) { return result < 0 ? -errno : result; }

static int FsGetattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    if (fi)
        return Fail(fstat((int)fi->fh, st));
    return Fail(fstatat(Backing, Rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int FsReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t off, struct fuse_file_info *fi,
                     enum fuse_readdir_flags flags)
{
    (void)off; (void)fi; (void)flags;
    const int fd = openat(Backing, Rel(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -errno;
    }
    for (struct dirent *e; (e = readdir(dir));)
        fill(buf, e->d_name, NULL, 0, 0);
    closedir(dir);
    return 0;
}

static int FsOpen(const char *path, struct fuse_file_info *fi)
{
    const int fd = openat(Backing, Rel(path), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int FsCreate(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    const int fd = openat(Backing, Rel(path), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int FsRead(const char *path, char *buf, size_t size, off_t off, struct fuse_file_info *fi)
{
    const size_t length = path ? strlen(path) : 0;
    if (StallWavReads && length > 4 && strcmp(path + length - 4, ".wav") == 0) {
        fprintf(stderr, "stalling a read of %s\n", path);
        fflush(stderr);
        sleep(60);
    }
    return Fail((int)pread((int)fi->fh, buf, size, off));
}

static int FsWrite(const char *path, const char *buf, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)path;
    return Fail((int)pwrite((int)fi->fh, buf, size, off));
}

static int FsRelease(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int FsFsync(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path; (void)datasync; (void)fi;
    return -EIO;
}

static int FsRename(const char *from, const char *to, unsigned int flags)
{
    if (flags)
        return -EINVAL;
    return Fail(renameat(Backing, Rel(from), Backing, Rel(to)));
}

static int FsUnlink(const char *path) { return Fail(unlinkat(Backing, Rel(path), 0)); }
static int FsMkdir(const char *path, mode_t mode) { return Fail(mkdirat(Backing, Rel(path), mode)); }
static int FsRmdir(const char *path) { return Fail(unlinkat(Backing, Rel(path), AT_REMOVEDIR)); }
static int FsChmod(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    (void)fi;
    return Fail(fchmodat(Backing, Rel(path), mode, 0));
}

static int FsTruncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    if (fi)
        return Fail(ftruncate((int)fi->fh, size));
    const int fd = openat(Backing, Rel(path), O_WRONLY);
    if (fd < 0)
        return -errno;
    const int result = Fail(ftruncate(fd, size));
    close(fd);
    return result;
}

static int FsUtimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi)
{
    (void)fi;
    return Fail(utimensat(Backing, Rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

static int FsStatfs(const char *path, struct statvfs *st)
{
    (void)path;
    return Fail(fstatvfs(Backing, st));
}

static const struct fuse_operations Operations = {
    .getattr = FsGetattr,
    .mkdir = FsMkdir,
    .unlink = FsUnlink,
    .rmdir = FsRmdir,
    .rename = FsRename,
    .chmod = FsChmod,
    .truncate = FsTruncate,
    .open = FsOpen,
    .read = FsRead,
    .write = FsWrite,
    .statfs = FsStatfs,
    .release = FsRelease,
    .fsync = FsFsync,
    .readdir = FsReaddir,
    .create = FsCreate,
    .utimens = FsUtimens,
};

int main(int argc, char **argv)
{
    StallWavReads = argc == 4 && strcmp(argv[3], "--stall-wav-reads") == 0;
    if (argc != 3 && !StallWavReads) {
        fputs("usage: failing_sync_fs BACKING_FOLDER MOUNT_POINT [--stall-wav-reads]\n", stderr);
        return 2;
    }
    Backing = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Backing < 0) {
        perror(argv[1]);
        return 1;
    }
    /* One request at a time, except where a read stalls: the rest goes on meanwhile. */
    char *single[] = {argv[0], "-f", "-s", "-o", "default_permissions", argv[2], NULL};
    char *threaded[] = {argv[0], "-f", "-o", "default_permissions", argv[2], NULL};
    return StallWavReads ? fuse_main(5, threaded, &Operations, NULL) : fuse_main(6, single, &Operations, NULL);
}
