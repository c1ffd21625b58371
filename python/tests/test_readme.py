"""The README's example of the module, run as it stands from the top of a
source tree with its build, prints what the README shows."""
import os
import re
import subprocess
import sys


def test_the_readmes_example_prints_what_the_readme_shows(built, tmp_path):
    with open(os.path.join(built["source"], "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = readme[readme.index("## Python: `import vborbit`"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    shown = re.search(r"```python\n.*?```\n\nprints\n\n```text\n(.*?)```", section, re.S).group(1)
    # The top of a source tree: its data, and its build beside them.
    os.symlink(os.path.join(built["source"], "data"), tmp_path / "data")
    os.symlink(os.path.dirname(os.path.realpath(built["catalogue"])), tmp_path / "build")
    (tmp_path / "example.py").write_text(example, encoding="utf-8")
    done = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True,
                          encoding="utf-8")
    assert done.returncode == 0, done.stderr
    assert done.stdout == shown
