# bash completion for quillet: its commands, each command's options, and file names.
_quillet() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="encrypt decrypt test verify encrypt-text decrypt-text md5 split link help"
  COMPREPLY=()
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help -h --version -V" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  case $prev in
    -p|--pass)
      if [[ $cur == env:* ]]; then
        COMPREPLY=($(compgen -P env: -v -- "${cur#env:}"))
      elif [[ $cur == file:* ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -P file: -f -- "${cur#file:}"))
      else
        compopt -o nospace 2>/dev/null
        COMPREPLY=($(compgen -W "env: file:" -- "$cur"))
      fi
      return ;;
    -o|--output|--out)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --cipher)
      COMPREPLY=($(compgen -W "aes blf" -- "$cur"))
      return ;;
    --size)
      return ;;
  esac
  local options
  case $command in
    encrypt) options="--zip -z --strong --force -f --output -o --pass -p" ;;
    decrypt) options="--force -f --output -o --pass -p" ;;
    test|verify) options="--pass -p" ;;
    encrypt-text) options="--cipher --strong --pass -p --raw" ;;
    decrypt-text) options="--pass -p --raw" ;;
    md5) options="--upper --check -c --strict" ;;
    split) options="--size --out --force -f" ;;
    link) options="" ;;
    help)
      [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      return ;;
    *) return ;;
  esac
  local word ended=""
  for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
    [[ $word == -- ]] && ended=1
  done
  if [[ -z $ended && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --quiet -q --verbose -v --help -h --" -- "$cur"))
    return
  fi
  case $command in
    encrypt-text|decrypt-text|link) return ;;
  esac
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _quillet quillet quillet.exe
