"""Third-party art sources: pinned Debian and npm packages, fetched into a cache folder.

Debian packages are fetched with `apt-get download` and unpacked with `dpkg-deb -x`, so
their dependency trees are never installed; npm packages are fetched with `npm pack` at a
pinned version. Every archive is checked against a known SHA-256 before it is used.
"""
import hashlib
import os
import subprocess
import tarfile

# name -> (version, file name of the fetched archive, sha256 of the archive)
DEBS = {
    "python3-skimage": ("0.19.3-8", "python3-skimage_0.19.3-8_all.deb",
                        "728d88c3e3440f1f3712de0805dc834d29248ff07e1eec8c0f3da07606f752f9"),
    "palapeli-data": ("4:22.12.3-1", "palapeli-data_4%3a22.12.3-1_all.deb",
                      "69a15dce2ac25ed8708ac518cd0cee5f4eb0c70ed15da2fdb8899a19ac0ee058"),
    "lomiri-wallpapers-16.04": ("20.04.0-2", "lomiri-wallpapers-16.04_20.04.0-2_all.deb",
                                "a99ff6a3bfe451e4cc0682ecb3cc82e71740626d59e4845ae34a0a0e45421eab"),
}

NPMS = {
    "openmoji": ("17.0.0", "openmoji-17.0.0.tgz",
                 "55ee7d13485dec86e9f38c1f3a645a13382d33ff97c0cd845ee824b0aef45e68"),
    "@lobehub/fluent-emoji-3d": ("1.1.0", "lobehub-fluent-emoji-3d-1.1.0.tgz",
                                 "c1bb7eee7de090205a232518a9ab4adb3df458bfbe8a1f78232991194c8b2e58"),
    # full licence texts (CC BY 4.0, CC0 1.0) for resources/licenses/
    "spdx-license-list": ("6.9.0", "spdx-license-list-6.9.0.tgz",
                          "6fc548671065864949e0cedd510c823ecb2fcded932f32b116dc2618be61dcc5"),
}


def _sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def _check(path, expected):
    got = _sha256(path)
    if got != expected:
        raise SystemExit(f"{path}: SHA-256 {got} differs from the pinned {expected}; "
                         "the art would not be reproducible from it")


class Sources:
    """Fetches the pinned packages once and hands out paths of files inside them."""

    def __init__(self, cache):
        self.cache = os.path.abspath(cache)
        self.roots = {}

    def fetch_all(self):
        os.makedirs(os.path.join(self.cache, "deb"), exist_ok=True)
        os.makedirs(os.path.join(self.cache, "npm"), exist_ok=True)
        for name, (version, archive, sha) in DEBS.items():
            self.roots[name] = self._fetch_deb(name, version, archive, sha)
        for name, (version, archive, sha) in NPMS.items():
            self.roots[name] = self._fetch_npm(name, version, archive, sha)

    def _fetch_deb(self, name, version, archive, sha):
        folder = os.path.join(self.cache, "deb")
        path = os.path.join(folder, archive)
        if not os.path.exists(path):
            subprocess.run(["apt-get", "download", f"{name}={version}"], cwd=folder, check=True)
        _check(path, sha)
        root = os.path.join(self.cache, "x", archive[:-len(".deb")])
        if not os.path.isdir(root):
            os.makedirs(root)
            subprocess.run(["dpkg-deb", "-x", path, root], check=True)
        return root

    def _fetch_npm(self, name, version, archive, sha):
        folder = os.path.join(self.cache, "npm")
        path = os.path.join(folder, archive)
        if not os.path.exists(path):
            subprocess.run(["npm", "pack", "--silent", f"{name}@{version}"], cwd=folder,
                           check=True, stdout=subprocess.DEVNULL)
        _check(path, sha)
        root = os.path.join(self.cache, "x", archive[:-len(".tgz")])
        if not os.path.isdir(root):
            os.makedirs(root)
            with tarfile.open(path) as tar:
                tar.extractall(root)
        return root

    def path(self, package, relative):
        full = os.path.join(self.roots[package], relative.lstrip("/"))
        if not os.path.exists(full):
            raise SystemExit(f"{package} has no {relative}")
        return full
